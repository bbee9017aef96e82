/*
 * Builds the choice dialog in code and turns its controls into a Choices value that drives one of
 * three reports. The constructor sets up the data chain first, then the reports, the layout and
 * the lookups, since each step uses pointers that an earlier one set. Each showing refreshes the
 * company list and the dates. A run button leads to B_VisualizaClick, which prepares the statement
 * of the chosen format and opens its data set; the query's before-open handler binds the
 * parameters from a fresh reading of the controls, and produce() prints or previews. The item
 * positions 0, 1 and 2 of the two radio groups are shared knowledge among these methods.
 */
#include "U_RRelacaoBens.h"

#include "asset_list_data.h"
#include "asset_list_movement.h"
#include "asset_list_reports.h"
#include "asset_list_sql.h"
#include "asset_list_xlsx.h"
#include "components/DBLookupComboBox.h"
#include "components/cxDateEdit.h"
#include "components/cxRadioGroup.h"
#include "components/lmPesquisa.h"
#include "data/connection.h"
#include "framework/NumEdit.h"
#include "framework/U_Preview7.h"
#include "framework/house_style.h"
#include "framework/ui_services.h"
#include "reporting/report.h"
#include "session/db_helpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>

#include <array>

// A QPointer turns null by itself when the dialog is destroyed, so test it before use.
QPointer<TF_RRelacaoBens> F_RRelacaoBens;

using asset_list::Choices;
using asset_list::Formato;
using asset_list::Opcao;
using asset_list::Tipo;

namespace {

// Hands back the same pointer with its own type, so that a control can be created, named and
// assigned in one expression.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

TNumEdit *codeEdit(QWidget *parent, const char *name)
{
    auto *e = named(new TNumEdit(parent), name);
    e->setAlignment(taRightJustify);
    e->setDecimals(0);
    e->setShowSeparator(false);
    e->setValue(0);
    e->setFixedWidth(60);
    return e;
}

QLabel *descriptionLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = named(new QLabel(text, parent), name);
    // The label's font is only readable in place, so a copy is changed and set back; everything
    // but the weight stays as inherited.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    framework::setTextColor(l, framework::kNavy);
    // The lookup replaces this text while the dialog is open; a fixed width keeps a long
    // description from pushing the columns about.
    l->setFixedWidth(260);
    return l;
}

// A code, its lookup button and its description, on one line of the grid
// under its caption; the parts take the names given.
struct CodeRow {
    QLabel *label;
    TNumEdit *edit;
    TlmPesquisa *button;
    QLabel *description;
};

// The four names go by position: caption, code field, button, description, the order of CodeRow's
// members. The grid must already be installed on a widget, because parentWidget() gives the parent
// of all four controls and would be null otherwise.
CodeRow addCodeRow(QGridLayout *grid, int row, const QString &text, const std::array<const char *, 4> &names,
                   const QString &all)
{
    QWidget *body = grid->parentWidget();
    const CodeRow c{caption(body, names[0], text), codeEdit(body, names[1]), named(new TlmPesquisa(body), names[2]),
                    descriptionLabel(body, names[3], all)};
    // Created without a parent; addLayout() below hands it to the grid, which then owns it. The
    // line spans columns 1 to 4, so its parts do not have to match the widths of the date columns
    // further down.
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(c.edit);
    line->addWidget(c.button);
    line->addWidget(c.description);
    line->addStretch();
    grid->addWidget(c.label, row, 0);
    grid->addLayout(line, row, 1, 1, 4);
    return c;
}

} // namespace

// Data comes first because the layout needs its company source, and buildLookups() comes after
// buildLayout() because it fills in the buttons, fields and labels made there.
TF_RRelacaoBens::TF_RRelacaoBens(data::Connection *connection, QWidget *parent)
    : TCF_Print_Form7(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("F_RRelacaoBens"));
    setWindowTitle(QStringLiteral("Relação de Bens"));

    Data = new asset_list::AssetListData(connection, this);
    // These members are shortcuts to objects held by Data, so nothing here deletes them.
    Q_Empresa = Data->Q_Empresa;
    CDS_Empresa = Data->CDS_Empresa;
    Q_Analitico = Data->Q_Analitico;
    CDS_Analitico = Data->CDS_Analitico;
    Q_Sintetico = Data->Q_Sintetico;
    CDS_Sintetico = Data->CDS_Sintetico;
    Q_Agregado = Data->Q_Agregado;
    CDS_Agregado = Data->CDS_Agregado;
    Q_Movimentacao = Data->Q_Movimentacao;
    CDS_Movimentacao = Data->CDS_Movimentacao;
    // Binding happens as a query opens and not when the button is pressed, so whatever opens one
    // of these three queries gets parameters that match the controls at that moment.
    Q_Analitico->beforeOpenHandler = [this](data::DataSet &ds) { Q_AnaliticoBeforeOpen(ds); };
    Q_Sintetico->beforeOpenHandler = [this](data::DataSet &ds) { Q_SinteticoBeforeOpen(ds); };
    Q_Movimentacao->beforeOpenHandler = [this](data::DataSet &ds) {
        bindBeforeOpen(static_cast<data::Query &>(ds), Formato::Movimentacao);
    };

    // The reports receive a function instead of a copy of the choices, so they see the current
    // state of the controls. It must not be called before buildLayout() has run: currentChoices()
    // uses the controls without testing for null.
    Reports = new asset_list::AssetListReports(connection, Data, [this] { return currentChoices(); }, this);
    RB_Analitico = Reports->RB_Analitico;
    RB_Sintetico = Reports->RB_Sintetico;
    RB_Movimentacao = Reports->RB_Movimentacao;

    buildLayout();
    buildLookups();

    // One handler serves both run buttons; B_Visualiza finds it by name.
    B_Imprime->setOnClick({this, "B_VisualizaClick"});
}

// Nothing is freed by hand: the controls have Qt parents, and the connection, which was handed in,
// is left alone.
TF_RRelacaoBens::~TF_RRelacaoBens() = default;

// A single row counter runs through the whole grid; the two helpers take it by reference and leave
// it on the first free line.
void TF_RRelacaoBens::buildLayout()
{
    QWidget *body = Panel_Client;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    int row = 0;

    Label1 = caption(body, "Label1", QStringLiteral("Empresa"));
    DBLookupComboBox1 = named(new TDBLookupComboBox(body), "DBLookupComboBox1");
    DBLookupComboBox1->setListSource(Data->DTS_Empresa, QStringLiteral("Código"), QStringLiteral("Nome"));
    grid->addWidget(Label1, row, 0);
    grid->addWidget(DBLookupComboBox1, row++, 1, 1, 4);

    const CodeRow categoria = addCodeRow(grid, row++, QStringLiteral("Categoria"),
                                         {"Label2", "NumEdit1", "lmPesquisa1", "Label5"}, QStringLiteral("<Todas>"));
    Label2 = categoria.label;
    NumEdit1 = categoria.edit;
    lmPesquisa1 = categoria.button;
    Label5 = categoria.description;
    const CodeRow objetoCusto = addCodeRow(grid, row++, QStringLiteral("Objeto Custo"),
                                           {"Label6", "NumEdit2", "lmPesquisa2", "Label7"}, QStringLiteral("<Todos>"));
    Label6 = objetoCusto.label;
    NumEdit2 = objetoCusto.edit;
    lmPesquisa2 = objetoCusto.button;
    Label7 = objetoCusto.description;

    buildOptionRows(grid, row);
    buildFormatRows(grid, row);
    grid->setColumnStretch(4, 1);
    // The counter is now one past the last line: 3 after the company and the two code rows, 8
    // after the options, 10 after the formats. Stretching that empty row gathers spare height at
    // the bottom and keeps the lines together.
    grid->setRowStretch(row, 1);
    finishLayout();
}

// "Opção" with its dates, the period of "Movimentação" in its place, and the
// write-off type of "Baixados em".
void TF_RRelacaoBens::buildOptionRows(QGridLayout *grid, int &row)
{
    QWidget *body = grid->parentWidget();
    Label3 = caption(body, "Label3", QStringLiteral("Opção"));
    RadioButton1 = named(new QRadioButton(QStringLiteral("Todos"), body), "RadioButton1");
    RadioButton4 = named(new QRadioButton(QStringLiteral("Ativos"), body), "RadioButton4");
    RadioButton2 = named(new QRadioButton(QStringLiteral("Adquiridos em"), body), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("Baixados em"), body), "RadioButton3");
    // A group of their own: Qt's automatic exclusivity would take in every
    // option button below the same parent, the lookup dialogs' case options too.
    GrupoOpcao = new QButtonGroup(this);
    GrupoOpcao->setObjectName(QStringLiteral("GrupoOpcao"));
    // The group is exclusive by default, so checking one button clears the other three; opcao()
    // relies on this.
    for (QRadioButton *r : {RadioButton1, RadioButton4, RadioButton2, RadioButton3}) GrupoOpcao->addButton(r);
    RadioButton1->setChecked(true);
    cxDateEdit5 = named(new TcxDateEdit(body), "cxDateEdit5");
    cxDateEdit1 = named(new TcxDateEdit(body), "cxDateEdit1");
    cxDateEdit2 = named(new TcxDateEdit(body), "cxDateEdit2");
    cxDateEdit3 = named(new TcxDateEdit(body), "cxDateEdit3");
    cxDateEdit4 = named(new TcxDateEdit(body), "cxDateEdit4");
    for (TcxDateEdit *d : {cxDateEdit1, cxDateEdit2, cxDateEdit3, cxDateEdit4, cxDateEdit5}) d->setFixedWidth(100);
    grid->addWidget(Label3, row, 0);
    // The period of "Movimentação" takes the place of the first option.
    lbPeriodo = caption(body, "lbPeriodo", QStringLiteral("Período"));
    cxDataInicialMovimento = named(new TcxDateEdit(body), "cxDataInicialMovimento");
    lbAteMovimento = caption(body, "lbAteMovimento", QStringLiteral("até"));
    cxDataFinalMovimento = named(new TcxDateEdit(body), "cxDataFinalMovimento");
    for (TcxDateEdit *d : {cxDataInicialMovimento, cxDataFinalMovimento}) d->setFixedWidth(100);
    auto *periodo = new QHBoxLayout;
    periodo->setSpacing(6);
    periodo->addWidget(cxDataInicialMovimento);
    periodo->addWidget(lbAteMovimento);
    periodo->addWidget(cxDataFinalMovimento);
    periodo->addStretch();
    // Same row and column as Label3: the counter has not moved yet. The two share the cell, and
    // HabilitaCamposOpcao() shows one or the other.
    grid->addWidget(lbPeriodo, row, 0);
    grid->addLayout(periodo, row, 1, 1, 4);
    // In this grid only the last control placed on a line advances the counter. A control added to
    // a line has to go before that one, or it lands a row lower.
    grid->addWidget(RadioButton1, row++, 1);
    grid->addWidget(RadioButton4, row, 1);
    grid->addWidget(cxDateEdit5, row++, 2);
    grid->addWidget(RadioButton2, row, 1);
    grid->addWidget(cxDateEdit1, row, 2);
    grid->addWidget(cxDateEdit2, row++, 3);
    grid->addWidget(RadioButton3, row, 1);
    grid->addWidget(cxDateEdit3, row, 2);
    grid->addWidget(cxDateEdit4, row++, 3);

    lbTipoBaixa = caption(body, "lbTipoBaixa", QStringLiteral("Tipo"));
    EditTipoBaixa = codeEdit(body, "EditTipoBaixa");
    lmPesquisaTipoBaixa = named(new TlmPesquisa(body), "lmPesquisaTipoBaixa");
    lbDescricaoTipoBaixa = descriptionLabel(body, "lbDescricaoTipoBaixa", QStringLiteral("<Todos>"));
    // The caption sits inside this line and not in column 0, which places the write-off type under
    // "Baixados em" as a detail of it.
    auto *tipoBaixa = new QHBoxLayout;
    tipoBaixa->setSpacing(4);
    tipoBaixa->addWidget(lbTipoBaixa);
    tipoBaixa->addWidget(EditTipoBaixa);
    tipoBaixa->addWidget(lmPesquisaTipoBaixa);
    tipoBaixa->addWidget(lbDescricaoTipoBaixa);
    tipoBaixa->addStretch();
    grid->addLayout(tipoBaixa, row++, 1, 1, 4);
}

// "Tipo" (ownership) and "Formato" with "Imprimir Agregados".
void TF_RRelacaoBens::buildFormatRows(QGridLayout *grid, int &row)
{
    QWidget *body = grid->parentWidget();
    Label4 = caption(body, "Label4", QStringLiteral("Tipo"));
    cxRadioGroup1 = named(new TcxRadioGroup(body), "cxRadioGroup1");
    cxRadioGroup1->setItems({QStringLiteral("Próprio"), QStringLiteral("Terceiros"), QStringLiteral("Todos")}, 3);
    cxRadioGroup1->setItemIndex(0);
    grid->addWidget(Label4, row, 0);
    grid->addWidget(cxRadioGroup1, row++, 1, 1, 4);

    Label8 = caption(body, "Label8", QStringLiteral("Formato"));
    RadioGroup1 = named(new TcxRadioGroup(body), "RadioGroup1");
    // These positions are tested by number in HabilitaCamposOpcao(), RadioGroup1Click(),
    // currentChoices() and B_VisualizaClick(); a new or moved format has to be followed in all
    // four.
    RadioGroup1->setItems({QStringLiteral("Analítico"), QStringLiteral("Sintético"), QStringLiteral("Movimentação")}, 3);
    RadioGroup1->setItemIndex(0);
    cbIncluirAgregado = named(new QCheckBox(QStringLiteral("Imprimir Agregados"), body), "cbIncluirAgregado");
    // Matches the starting format, item 0; RadioGroup1Click() shows the box for item 1 only.
    cbIncluirAgregado->setVisible(false);
    grid->addWidget(Label8, row, 0);
    grid->addWidget(RadioGroup1, row, 1, 1, 3);
    grid->addWidget(cbIncluirAgregado, row++, 4);
}

// The controls' places, the tab order, the options' handlers and the size.
void TF_RRelacaoBens::finishLayout()
{
    // The controls that the options show and hide keep their place, so the
    // dialog does not shift under the user's pointer.
    for (QWidget *w : std::initializer_list<QWidget *>{cxDateEdit1, cxDateEdit2, cxDateEdit3, cxDateEdit4, cxDateEdit5,
                                                      lbTipoBaixa, EditTipoBaixa, lmPesquisaTipoBaixa, lbDescricaoTipoBaixa,
                                                      cbIncluirAgregado, Label3, RadioButton1, RadioButton4,
                                                      RadioButton2, RadioButton3, lbPeriodo, cxDataInicialMovimento,
                                                      lbAteMovimento, cxDataFinalMovimento}) {
        // Only the retain flag changes; starting from the present policy keeps each control's own
        // horizontal and vertical behaviour.
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }

    // Tab order of the dialog.
    QWidget *order[] = {DBLookupComboBox1, NumEdit1, NumEdit2, RadioButton1, RadioButton4, cxDateEdit5, RadioButton2,
                        cxDateEdit1, cxDateEdit2, RadioButton3, cxDateEdit3, cxDateEdit4, EditTipoBaixa,
                        cxRadioGroup1->button(0), RadioGroup1->button(0), cbIncluirAgregado, cxDataInicialMovimento,
                        cxDataFinalMovimento};
    // Each call links one control to the one before it, so the chain has to be built front to
    // back: the 18 entries make 17 links. The loop starts at 1 because it looks back at i - 1.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // The inner function outlives this helper, so it holds the button and the event by value. The
    // handler is given as text: a renamed slot needs its string changed here too. Qt emits clicked
    // for user action but not for setChecked(), so code that checks a button must call
    // HabilitaCamposOpcao() itself.
    const auto click = [this](QAbstractButton *b, const char *handler) {
        const framework::NotifyEvent e(this, handler);
        connect(b, &QAbstractButton::clicked, this, [b, e] { framework::runHandler([&] { e(b); }); });
    };
    click(RadioButton1, "RadioButton1Click");
    click(RadioButton2, "RadioButton2Click");
    click(RadioButton3, "RadioButton3Click");
    click(RadioButton4, "RadioButton4Click");
    // Both groups use the same handler. It looks only at the format group, so a click on the
    // ownership group leaves the visible controls as they were.
    connect(RadioGroup1, &TcxRadioGroup::clicked, this, [this] { framework::runHandler([&] { RadioGroup1Click(RadioGroup1); }); });
    connect(cxRadioGroup1, &TcxRadioGroup::clicked, this,
            [this] { framework::runHandler([&] { RadioGroup1Click(cxRadioGroup1); }); });
    setClientSize(560, 375);
}

// The three lookups differ in statement, message, target controls and default field. The default
// is 1 for category and cost object but 2 for the write-off type; result 1 and description 2 are
// common to all.
void TF_RRelacaoBens::buildLookups()
{
    const auto setUp = [this](TlmPesquisa *b, const QStringList &sql, const QString &notFound, TNumEdit *ret, QLabel *desc,
                              int defaultField) {
        TLumora *o = b->LumoraOptions();
        o->setConnection(m_connection);
        o->setPacketRecords(-1);
        o->setSQL(sql);
        o->setMsgNotFound(notFound);
        o->setReturn(ret);
        o->setDescription(desc);
        o->setResult(1);
        o->setResultDesc(2);
        o->setDefault(defaultField);
    };
    setUp(lmPesquisa1, asset_list::sqlPesquisaCategoria(), QStringLiteral("Categoria Não Encontrada"), NumEdit1, Label5,
          1);
    setUp(lmPesquisa2, asset_list::sqlPesquisaObjetoCusto(), QStringLiteral("Objeto Custo Não Encontrado"), NumEdit2,
          Label7, 1);
    setUp(lmPesquisaTipoBaixa, asset_list::sqlPesquisaTipoBaixa(),
          QStringLiteral("Tipo Baixa Não Encontrado"), EditTipoBaixa, lbDescricaoTipoBaixa, 2);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Skipping them keeps the dates and the category the user has already entered.
void TF_RRelacaoBens::showEvent(QShowEvent *e)
{
    TCF_Print_Form7::showEvent(e);
    if (!e->spontaneous()) framework::runHandler([&] { FormShow(this); });
}

void TF_RRelacaoBens::FormShow(QObject *)
{
    // Closing first forces a new reading, so companies changed since the last showing appear. The
    // key is set after opening, when the list holds its rows.
    CDS_Empresa->close();
    CDS_Empresa->open();
    DBLookupComboBox1->setKeyValue(session::GetEmpresaAtual(*m_connection));
    // One reading: a showing across midnight must not leave a period ending before it starts.
    const QDate today = session::GetDataHoraServidor(*m_connection).date();
    for (TcxDateEdit *d : {cxDateEdit1, cxDateEdit2, cxDateEdit3, cxDateEdit4, cxDateEdit5}) d->setDate(today);
    // The movement from the start of the server's year up to its date.
    cxDataInicialMovimento->setDate(QDate(today.year(), 1, 1));
    // With a server date of 17 May 2024 the period becomes 1 January 2024 to 17 May 2024.
    cxDataFinalMovimento->setDate(today);
    HabilitaCamposOpcao();
    NumEdit1->setValue(0);
    Data->saveStatementTexts();
}

// Derives every visibility afresh from the radio buttons and the format, without regard to what
// was shown before, so it may be called at any time and any number of times.
void TF_RRelacaoBens::HabilitaCamposOpcao()
{
    // "Movimentação" has a period instead of the options.
    const bool movimentacao = RadioGroup1->ItemIndex() == 2;
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, RadioButton1, RadioButton4, RadioButton2, RadioButton3})
        w->setVisible(!movimentacao);
    for (QWidget *w : std::initializer_list<QWidget *>{lbPeriodo, cxDataInicialMovimento, lbAteMovimento,
                                                      cxDataFinalMovimento})
        w->setVisible(movimentacao);
    // The format outranks the option. With "Baixados em" checked, a change to "Movimentação" hides
    // its dates and type but leaves the button checked, so they return when the user goes back to
    // "Analítico".
    const bool adquiridos = !movimentacao && RadioButton2->isChecked();
    const bool baixados = !movimentacao && RadioButton3->isChecked();
    cxDateEdit1->setVisible(adquiridos);
    cxDateEdit2->setVisible(adquiridos);
    for (QWidget *w : std::initializer_list<QWidget *>{cxDateEdit3, cxDateEdit4, lbTipoBaixa, EditTipoBaixa,
                                                      lmPesquisaTipoBaixa, lbDescricaoTipoBaixa})
        w->setVisible(baixados);
    cxDateEdit5->setVisible(!movimentacao && RadioButton4->isChecked());
}

// The four option slots do the same work but stay separate because finishLayout() ties each button
// to a handler of its own name.
void TF_RRelacaoBens::RadioButton1Click(QObject *) { HabilitaCamposOpcao(); }
void TF_RRelacaoBens::RadioButton2Click(QObject *) { HabilitaCamposOpcao(); }
void TF_RRelacaoBens::RadioButton3Click(QObject *) { HabilitaCamposOpcao(); }
void TF_RRelacaoBens::RadioButton4Click(QObject *) { HabilitaCamposOpcao(); }

void TF_RRelacaoBens::RadioGroup1Click(QObject *)
{
    cbIncluirAgregado->setVisible(RadioGroup1->ItemIndex() == 1);
    HabilitaCamposOpcao();
}

Opcao TF_RRelacaoBens::opcao() const
{
    if (RadioButton4->isChecked()) return Opcao::Ativos;
    if (RadioButton2->isChecked()) return Opcao::Adquiridos;
    if (RadioButton3->isChecked()) return Opcao::Baixados;
    return Opcao::Todos;
}

// Takes a snapshot by value, so later changes to the controls do not reach it. Hidden controls are
// read too and keep their last values: a user of the result has to go by formato and opcao to know
// which dates apply.
Choices TF_RRelacaoBens::currentChoices() const
{
    Choices c;
    // The company comes from the current row of the data set, not from the combo. With the set
    // closed or empty, both fields keep the defaults of Choices.
    if (CDS_Empresa->active() && !CDS_Empresa->isEmpty()) {
        c.empresa = int(CDS_Empresa->fieldByName(QStringLiteral("Código"))->asInteger());
        c.empresaNome = CDS_Empresa->fieldByName(QStringLiteral("Nome"))->asString();
    }
    c.categoria = int(NumEdit1->Value());
    c.categoriaDescricao = Label5->text();
    c.objetoCusto = int(NumEdit2->Value());
    c.opcao = opcao();
    c.dataBase = cxDateEdit5->Date();
    c.aquisicaoInicial = cxDateEdit1->Date();
    c.aquisicaoFinal = cxDateEdit2->Date();
    c.baixaInicial = cxDateEdit3->Date();
    c.baixaFinal = cxDateEdit4->Date();
    c.tipoBaixa = int(EditTipoBaixa->Value());
    const int tipo = cxRadioGroup1->ItemIndex();
    c.tipo = tipo == 1 ? Tipo::Terceiros : (tipo == 2 ? Tipo::Todos : Tipo::Proprio);
    const int formato = RadioGroup1->ItemIndex();
    // Position 2 gives Movimentacao, 1 gives Sintetico, and anything else falls back to Analitico.
    c.formato = formato == 2 ? Formato::Movimentacao : (formato == 1 ? Formato::Sintetico : Formato::Analitico);
    c.imprimirAgregado = cbIncluirAgregado->isChecked();
    c.movimentoInicial = cxDataInicialMovimento->Date();
    c.movimentoFinal = cxDataFinalMovimento->Date();
    return c;
}

void TF_RRelacaoBens::B_VisualizaClick(QObject *Sender)
{
    // A date that cannot be meant stops the run before any statement runs.
    for (TcxDateEdit *d : {cxDateEdit5, cxDateEdit1, cxDateEdit2, cxDateEdit3, cxDateEdit4, cxDataInicialMovimento,
                           cxDataFinalMovimento})
        if (!d->checkDate()) framework::Abort();
    // This snapshot shapes the statements and the period test. The parameters come from a second
    // snapshot, taken in bindBeforeOpen() while the data set opens.
    const Choices c = currentChoices();
    if (RadioGroup1->ItemIndex() == 0) {
        // The three branches keep one order: close, prepare the statement, open, produce. The
        // statement has to be ready before open(), which reads the rows, and produce() needs those
        // rows.
        CDS_Analitico->close();
        asset_list::prepareAssetStatement(*Q_Analitico, Data->SQL_Analitico, c);
        CDS_Analitico->open();
        produce(RB_Analitico, Sender);
    } else if (RadioGroup1->ItemIndex() == 1) {
        CDS_Sintetico->close();
        asset_list::prepareAssetStatement(*Q_Sintetico, Data->SQL_Sintetico, c);
        CDS_Sintetico->open();
        produce(RB_Sintetico, Sender);
    } else if (RadioGroup1->ItemIndex() == 2) {
        // A period that cannot be reported is told before anything runs.
        const QString error = asset_list::movementPeriodError(c);
        // Leaving here happens before the close below, so the rows of an earlier run stay as they
        // were.
        if (!error.isEmpty()) {
            framework::showMessage(error);
            // back to the date to mend: an empty start, else the end
            (c.movimentoInicial.isValid() ? cxDataFinalMovimento : cxDataInicialMovimento)->setFocus();
            return;
        }
        CDS_Movimentacao->close();
        asset_list::prepareMovementStatement(*Q_Movimentacao, Data->SQL_Movimentacao, c);
        CDS_Movimentacao->open();
        produce(RB_Movimentacao, Sender);
    }
}

// Expects the report's data set to be open already. The export list is set before the branch, so
// it is renewed for printing and preview alike and matches the rows of this run.
void TF_RRelacaoBens::produce(reporting::Report *report, QObject *Sender)
{
    // The rows just read, under the choices they were bound with, may also be
    // saved as a workbook.
    report->setFileExports({asset_list::workbookExport(*m_connection, *report->dataPipeline(), currentChoices())});
    // The sender alone decides: only the print button's own pointer leads to the printer, and no
    // preview is created then.
    if (Sender == B_Imprime) {
        report->setDeviceType(reporting::DeviceType::Printer);
        report->print();
        return;
    }
    // Set on each run because the same report object serves both buttons and would otherwise keep
    // the printer from an earlier run.
    report->setDeviceType(reporting::DeviceType::Screen);
    const auto preview = framework::createPreview(this);
    // The blank page of an empty list says why it is blank.
    if (report->dataPipeline() && report->dataPipeline()->isEmpty())
        preview->setStatusNotice(QStringLiteral("Nenhum bem atende às escolhas feitas."));
    preview->Execute(report);
}

// Shared by the three before-open handlers; `formato` tells which query is opening and thereby
// which binding applies.
void TF_RRelacaoBens::bindBeforeOpen(data::Query &q, Formato formato)
{
    // The list is read again, and moved back to the company the combo shows.
    CDS_Empresa->close();
    // Has to come before currentChoices(), which takes the company from the current row of this
    // data set.
    CDS_Empresa->open();
    Choices c = currentChoices();
    if (c.opcao == Opcao::Ativos && cxDateEdit5->isEmptyDate()) {
        cxDateEdit5->Clear();
        // The snapshot was taken before the field was cleared and does not follow it, so its date
        // is made null separately. An "Ativos" run without a base date thus binds a null date.
        c.dataBase = QDate();
    }
    // The movement has a binding of its own; the two lists share one and are told apart by
    // `formato`.
    if (formato == Formato::Movimentacao) asset_list::bindMovementStatement(q, c);
    else asset_list::bindAssetStatement(q, c, formato);
}

// The cast holds because the constructor installs this handler on Q_Analitico, which is a Query; a
// data set of another kind must not be passed.
void TF_RRelacaoBens::Q_AnaliticoBeforeOpen(data::DataSet &DataSet)
{
    bindBeforeOpen(static_cast<data::Query &>(DataSet), Formato::Analitico);
}

// As for the analytic list: the argument has to be a Query, and only the format passed on differs.
void TF_RRelacaoBens::Q_SinteticoBeforeOpen(data::DataSet &DataSet)
{
    bindBeforeOpen(static_cast<data::Query &>(DataSet), Formato::Sintetico);
}
