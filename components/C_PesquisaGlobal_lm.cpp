/*
 * Runs a lookup statement in a modal dialog and hands back one column of the accepted row. Open
 * picks local or paged mode from the packet size, resets what an earlier lookup left, opens the
 * rows and waits in exec for the user. Rows pass from qryPesquisa through dsp and cdsPesquisa to
 * gridModel and the grid. A local search only sets a filter on cdsPesquisa, while a paged search
 * or sort change edits the text of qryPesquisa with the data set closed and then reopens it.
 * m_gridMode, set by Open, steers the search, key and sort handlers.
 */
#include "C_PesquisaGlobal_lm.h"

#include "data/db_error.h"
#include "data/format_settings.h"
#include "framework/SpeedButton.h"
#include "framework/house_style.h"
#include "framework/ui_services.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVBoxLayout>

TF_PesquisaGlobal_lm *F_PesquisaGlobal_lm = nullptr;

namespace {

// A field name as the filter text names it: bare when it is a plain name.
QString filterFieldName(const QString &name)
{
    // The first character may not be a digit, so CLIENTE_ID stays bare while 2VIA or a name with a
    // space is quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return plain.match(name).hasMatch() ? name : components::quotedIdentifier(name);
}

// The search text as a number of the filter text.
QString numberLiteral(const QString &text)
{
    // The text is read by the format settings but written by QString::number, which uses a point
    // whatever the locale. Seventeen significant digits are enough to give back the same double,
    // so 0.1 becomes 0.10000000000000001 and still compares equal.
    bool ok = false;
    const double v = data::strToFloat(text, &ok);
    if (!ok) throw data::DbError(QStringLiteral("\"%1\" não é um valor numérico válido.").arg(text));
    return QString::number(v, 'g', 17);
}

} // namespace

// The build order matters: the layout needs the panels, and buildDataChain attaches the model to
// the grid and fills the footer, both made by buildGrid.
TF_PesquisaGlobal_lm::TF_PesquisaGlobal_lm(QWidget *AOwner) : SearchDialog(AOwner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_lm"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    buildToolBar();
    buildSearchBand();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel4);
    layout->addWidget(Panel1);
    layout->addWidget(Panel3, 1);
    resize(454, 379);
    buildDataChain();
    // finished comes for an accepted and a cancelled dialog alike, so the aliases are dropped in
    // both cases.
    connect(this, &QDialog::finished, this, [this] { FormClose(this); });
}

// The white band of the toolbar: the buttons, then the separators.
void TF_PesquisaGlobal_lm::buildToolBar()
{
    const framework::WhiteBand band = framework::createWhiteBand(
        this, QStringLiteral("Panel4"), QStringLiteral("Panel5"), QStringLiteral("ToolBar1"), QStringLiteral("Bevel1"));
    Panel4 = band.panel;
    Panel5 = band.topStrip;
    ToolBar1 = band.toolBar;
    Bevel1 = band.bevel;
    for (TSpeedButton *b : {B_OK, B_Cancela, B_Localiza, B_Tabela}) {
        b->setParent(ToolBar1);
        band.row->addWidget(b);
    }
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedSize(4, 26);
    band.row->addWidget(Template_Separator1);
    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFrameShape(QFrame::VLine);
    Panel_Separator_1->setFixedSize(1, 26);
    band.row->addWidget(Panel_Separator_1);
    Template_Separator2 = new QWidget(ToolBar1);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    Template_Separator2->setFixedSize(4, 26);
    band.row->addWidget(Template_Separator2);
    // Hidden, the button takes no room in the row, though it stays a child of the toolbar.
    B_Tabela->setVisible(false);
}

// The search band: labelled choosers and text above, the case options in a
// row below, then the quiet line.
void TF_PesquisaGlobal_lm::buildSearchBand()
{
    // The band keeps 76 pixels, so extra height goes to Panel3, which has the stretch in the
    // dialog's layout.
    Panel1->setFixedHeight(61 + 15);
    Label1 = new QLabel(QStringLiteral("Campo"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Operador"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Procurar por"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto *fields = new QGridLayout;
    fields->setContentsMargins(4, 2, 4, 0);
    fields->setVerticalSpacing(0);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Label2, 0, 1);
    fields->addWidget(Label3, 0, 2);
    fields->addWidget(ComboBox1, 1, 0);
    fields->addWidget(ComboBox2, 1, 1);
    fields->addWidget(Word_Search, 1, 2);
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(2, 4);
    PanelRadioCheck = new QFrame(Panel1);
    PanelRadioCheck->setObjectName(QStringLiteral("PanelRadioCheck"));
    auto *radios = new QHBoxLayout(PanelRadioCheck);
    radios->setContentsMargins(4, 0, 4, 0);
    // Radio buttons exclude one another among siblings by default, so the three need this common
    // parent for just one case option to be on.
    for (QRadioButton *r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) {
        r->setParent(PanelRadioCheck);
        radios->addWidget(r);
    }
    radios->addStretch(1);
    auto *search = new QVBoxLayout(Panel1);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(0);
    search->addLayout(fields);
    search->addWidget(PanelRadioCheck);
    // the quiet line, across the band under the case options
    LabelAviso->setContentsMargins(4, 0, 4, 0);
    search->addWidget(LabelAviso);
}

// The grid of the rows found, with the count of rows under it.
void TF_PesquisaGlobal_lm::buildGrid()
{
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    cxGrid1 = new QFrame(Panel3);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new components::LookupGridView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QPalette pal = cxGrid1DBTableView1->palette();
    pal.setColor(QPalette::AlternateBase, QColor(244, 244, 236));
    pal.setColor(QPalette::Highlight, QColor(207, 207, 158));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    cxGrid1DBTableView1->setPalette(pal);
    // Both frames get their layout here first, because the lines below reach it through layout().
    for (QFrame *f : {Panel3, cxGrid1}) {
        auto *l = new QVBoxLayout(f);
        l->setContentsMargins(0, 0, 0, 0);
    }
    Panel3->layout()->addWidget(cxGrid1);
    cxGrid1->layout()->addWidget(cxGrid1DBTableView1);
    cxGrid1Footer = new QLabel(cxGrid1);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setFrameShape(QFrame::StyledPanel);
    cxGrid1Footer->setFrameShadow(QFrame::Raised);
    cxGrid1Footer->setContentsMargins(4, 1, 4, 1);
    cxGrid1Footer->setAutoFillBackground(true);
    cxGrid1Footer->setBackgroundRole(QPalette::Button);
    cxGrid1->layout()->addWidget(cxGrid1Footer);
}

// The statement, its provider and data set, and the grid's model on them.
void TF_PesquisaGlobal_lm::buildDataChain()
{
    qryPesquisa = new data::Query(nullptr, this);
    qryPesquisa->setObjectName(QStringLiteral("qryPesquisa"));
    dsp = new data::DataSetProvider(this);
    dsp->setObjectName(QStringLiteral("dsp"));
    dsp->setDataSet(qryPesquisa);
    // Open hands the local statement to cdsPesquisa as command text, so the provider has to accept
    // one.
    dsp->setAllowCommandText(true);
    cdsPesquisa = new data::ClientDataSet(this);
    cdsPesquisa->setObjectName(QStringLiteral("cdsPesquisa"));
    cdsPesquisa->setProvider(dsp);
    dtsPesquisa = new data::DataSource(this);
    dtsPesquisa->setObjectName(QStringLiteral("dtsPesquisa"));
    dtsPesquisa->setDataSet(cdsPesquisa);

    gridModel = new components::LookupGridModel(this);
    gridModel->setObjectName(QStringLiteral("gridModel"));
    cxGrid1DBTableView1->attach(cdsPesquisa, gridModel);
    // The count covers the rows the model holds so far. In paged mode that can be just the first
    // packets, hence the hint to scroll while canFetchMore says that more are waiting.
    const auto countRows = [this] {
        const int rows = gridModel->rowCount();
        QString text = rows == 1 ? QStringLiteral("1 registro")
                                 : QStringLiteral("%1 registros").arg(data::formatFixed(rows, 0, true));
        if (gridModel->canFetchMore(QModelIndex())) text += QStringLiteral(" (há mais: role a lista para vê-los)");
        cxGrid1Footer->setText(text);
    };
    connect(gridModel, &QAbstractItemModel::modelReset, this, countRows);
    connect(gridModel, &QAbstractItemModel::layoutChanged, this, countRows);
    // Packets fetched while scrolling arrive as inserted rows without a reset, so the footer would
    // go stale without this connection.
    connect(gridModel, &QAbstractItemModel::rowsInserted, this, countRows);
    connect(gridModel, &QAbstractItemModel::rowsRemoved, this, countRows);
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { framework::runHandler([this] { B_OKClick(cxGrid1DBTableView1); }); });
    // The sort handler can rethrow a database error, and Qt does not support exceptions leaving a
    // slot, so it runs inside runHandler.
    connect(cxGrid1DBTableView1, &components::LookupGridView::sortingChanged, this, [this] {
        framework::runHandler([this] { cxGrid1DBTableView1DataControllerSortingChanged(cxGrid1DBTableView1); });
    });
}

TF_PesquisaGlobal_lm::~TF_PesquisaGlobal_lm()
{
    // The global may already point to a newer dialog, which must not be cleared by the end of this
    // one.
    if (F_PesquisaGlobal_lm == this) F_PesquisaGlobal_lm = nullptr;
}

// Reads the aliases by one pass over the quotes. For SELECT A "Nome", B "Cod" FROM T, Campos
// becomes Nome, Cod and Select becomes SELECT A , B FROM T with the quoted names gone.
void TF_PesquisaGlobal_lm::ExtraiCampos(const QString &SQL)
{
    // Every double quote that is not inside an alias already read opens one,
    // which runs to the next double quote (or stops short of the last
    // character). An alias is listed unless its text already occurs anywhere
    // in the list's text; every quoted occurrence of it leaves Select.
    Select = SQL;
    Campos.clear();
    const int n = int(SQL.size());
    int i = 0;
    while (i < n) {
        if (SQL[i] != u'"') {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n - 1 && SQL[j] != u'"') ++j;
        const QString alias = SQL.mid(i + 1, j - i - 1);
        const QString listText =
            Campos.isEmpty() ? QString() : Campos.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // contains() is true for an empty text, so the first test is what lets an empty alias be
        // listed.
        if (alias.isEmpty() || !listText.contains(alias)) Campos << alias;
        // Only Select shrinks. The scan goes on over the unchanged SQL, so i and j stay valid
        // positions.
        Select.remove(u'"' + alias + u'"');
        i = j + 1;
    }
}

QVariant TF_PesquisaGlobal_lm::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    pgStyle Style, int PacketRecord, const QString &OrderField,
                                    const data::Params &Binds)
{
    setNotice(QString());
    gridModel->setShowNothing(false);
    cdsPesquisa->setPacketRecords(PacketRecord);
    // Set before anything is opened, because the sort, the column filters and the form of the
    // statement below all depend on it.
    m_gridMode = PacketRecord != -1;
    gridModel->setSortInMemory(!m_gridMode);
    gridModel->setSortKeys({});
    gridModel->clearColumnFilters();
    cxGrid1DBTableView1->setColumnFiltersEnabled(!m_gridMode);
    cxGrid1DBTableView1->horizontalHeader()->setSortIndicatorShown(false);

    Select.clear();
    ExtraiCampos(SQL);
    chooseSearchParam(SQL);

    cdsPesquisa->close();
    cdsPesquisa->setFiltered(false);
    cdsPesquisa->setFilterText(QString());
    // Emptied for both modes: paged mode leaves it empty and sets its statement on qryPesquisa
    // alone.
    cdsPesquisa->setCommandText(QString());
    if (!m_gridMode) {
        // Select is wrapped as a subquery so that an ordering can be added outside it, whatever
        // clauses it ends with. The closing bracket already separates it from ORDER BY, so no
        // space is needed.
        QString command = QStringLiteral("SELECT * FROM (") + Select + u')';
        if (!OrderField.isEmpty())
            command += QStringLiteral("ORDER BY ") + components::quotedIdentifier(OrderField.trimmed());
        cdsPesquisa->setCommandText(command);
        qryPesquisa->setSqlText(command);
    } else {
        qryPesquisa->setSql(components::wrappedStatement(SQL, OrderField));
    }
    // The values go to qryPesquisa, so its text must be in place by now, and they must be bound
    // before the open below runs it.
    components::bindValues(*qryPesquisa, Binds);
    cdsPesquisa->open();

    if (Style == pgWordSearch) fillChoosers(Campos, DefaultField, DefaultOperator);
    applyStyle(Style);

    // an empty grid offers no row to pick; the rows close either way, which
    // frees the statement's cursor
    if (exec() != QDialog::Accepted || gridModel->rowCount() == 0) {
        cdsPesquisa->close();
        return QVariant();
    }
    // ResultField counts from 1 and field() from 0, so 1 reads the first column. The value is
    // taken before the filter text changes and the data set closes, as either could lose the
    // accepted row.
    const QVariant result = cdsPesquisa->field(ResultField - 1)->value();
    cdsPesquisa->setFilterText(QString());
    cdsPesquisa->close();
    return result;
}

QString TF_PesquisaGlobal_lm::Predicado(const QString &operador, const QString &valor)
{
    if (!m_gridMode) return components::literalComparison(operador, valor);
    return SearchDialog::Predicado(operador, valor);
}

void TF_PesquisaGlobal_lm::B_LocalizaClick(QObject *)
{
    framework::HourglassGuard hourglass;
    if (m_gridMode) pagedSearch();
    else localSearch(false);
}

// Returns true when the search must not run. The notice is set even when there is no problem,
// which wipes the one left by an earlier text.
bool TF_PesquisaGlobal_lm::refuseSearchText(data::FieldType type, bool typing)
{
    const QString problem = searchTextProblem(type);
    setNotice(problem);
    if (problem.isEmpty()) return false;
    // Said once when the user asks for the search, never for every key typed.
    if (!typing) framework::showMessage(problem);
    return true;
}

void TF_PesquisaGlobal_lm::localSearch(bool typing)
{
    // The case options change the search text only; the values are compared as stored.
    const QString text = components::withCase(Word_Search->text(), textCase());
    // The old filter goes first, so clearing the search box returns here with the whole list
    // showing.
    cdsPesquisa->setFiltered(false);
    gridModel->setShowNothing(false);
    setNotice(QString());
    if (text.isEmpty()) return;
    // The chooser's position is used as the column's position, since the local statement has lost
    // its aliases and its field names may differ from the entries. The entries must therefore
    // follow the column order.
    const data::Field *field = cdsPesquisa->field(ComboBox1->currentIndex());
    // Every comparison with a number or date column compares values: a text
    // that is none finds nothing.
    if (refuseSearchText(field->dataType(), typing)) {
        gridModel->setShowNothing(true);
        return;
    }
    const QString op = ComboBox2->currentText();
    const bool number = field->dataType() == data::ftInteger || field->dataType() == data::ftFloat;
    const QString name = filterFieldName(field->fieldName());
    // A number column is not matched as text: a like operator compares it by equality.
    const bool byEquality = number && components::isLikeOperator(op);
    // With a like operator on a number column CODIGO, the text 12 gives the filter CODIGO = 12.
    // Other cases take the operator and the quoted literal from Predicado.
    cdsPesquisa->setFilterText(byEquality ? name + QStringLiteral(" = ") + numberLiteral(text)
                                          : name + u' ' + Predicado(op, text));
    cdsPesquisa->setFiltered(true);
}

// Starts from the statement as it now stands, so an ordering set by a title click is kept in the
// text being edited.
void TF_PesquisaGlobal_lm::pagedSearch()
{
    QStringList lines = qryPesquisa->sql();
    // Here the aliases are still in the statement, so the column is found by name. With no open
    // data set or no such field the search treats the column as text.
    const data::Field *field = cdsPesquisa->active() ? cdsPesquisa->findField(ComboBox1->currentText()) : nullptr;
    const data::FieldType type = field ? field->dataType() : data::ftString;
    // Refusing before the close leaves the present rows on screen.
    if (comparesValues() && refuseSearchText(type, false)) return;
    setNotice(QString());
    // Edits lines in place and returns the value to bind. Binding waits until setSql has put the
    // new marker into the query.
    const QVariant value = writeSearchCondition(lines, type);
    cdsPesquisa->close();
    qryPesquisa->setSql(lines);
    bindSearchValue(*qryPesquisa, value);
    cdsPesquisa->open();
}

void TF_PesquisaGlobal_lm::Word_SearchChange(QObject *Sender)
{
    SearchDialog::Word_SearchChange(Sender);
    if (!m_gridMode) {
        framework::HourglassGuard hourglass;
        localSearch(true);
    }
}

void TF_PesquisaGlobal_lm::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Local mode has already filtered on each change of the text, so Enter has a search to start
    // only in paged mode.
    if (m_gridMode && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) B_Localiza->Click();
}

void TF_PesquisaGlobal_lm::FormShow(QObject *Sender)
{
    SearchDialog::FormShow(Sender);
    // The local statement runs without its aliases, so the titles come from Campos. They are set
    // before the columns are fitted to the content.
    gridModel->setCaptions(Campos);
    cxGrid1DBTableView1->fitColumns();
}

void TF_PesquisaGlobal_lm::FormClose(QObject *) { Campos.clear(); }

void TF_PesquisaGlobal_lm::cxGrid1DBTableView1DataControllerSortingChanged(QObject *)
{
    // In local mode the model sorts the rows in memory and the statement stays as it is.
    if (!m_gridMode) return;
    framework::HourglassGuard hourglass;
    // Stops the grid from painting its empty state between close and open; the guard turns
    // painting on again even when an error leaves this method.
    cxGrid1DBTableView1->setUpdatesEnabled(false);
    const auto release = qScopeGuard([this] { cxGrid1DBTableView1->setUpdatesEnabled(true); });
    // The rows are reopened whatever happens; an error is raised after that.
    std::exception_ptr failure;
    try {
        QStringList items;
        // Nome ascending and then Data descending give "Nome" ASC, "Data" DESC. The names are read
        // from the fields, so this has to come before the close.
        for (const auto &[column, order] : gridModel->sortKeys()) {
            const int field = cxGrid1DBTableView1->dataModel()->fieldIndex(column);
            // Descending columns are ordered descending, as the grid shows them.
            items << components::quotedIdentifier(cdsPesquisa->field(field)->fieldName()) +
                         (order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        }
        cdsPesquisa->close();
        QStringList lines = qryPesquisa->sql();
        components::replaceOrdering(lines, items.join(QStringLiteral(", ")));
        qryPesquisa->setSql(lines);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the new ordering could not be written, setSql was not reached and this runs the earlier
    // statement, so the user gets the rows back before the error is raised.
    cdsPesquisa->open();
    if (failure) std::rethrow_exception(failure);
}
