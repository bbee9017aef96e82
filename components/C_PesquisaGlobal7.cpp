/*
 * Shows the rows of a caller's statement in a modal search dialog and returns one field of the row
 * chosen. Rows pass from query through dspMain into cdsMain, and DataSource1 hands them to the
 * grid. Searching and sorting share one pattern: take the current statement from query, edit its
 * lines, close cdsMain, set the new text and open again. Open() has to come first, since it
 * installs the statement that the other handlers edit. Each opening of cdsMain also runs
 * cdsMainAfterOpen(), which hides ROWID and fits the columns.
 */
#include "C_PesquisaGlobal7.h"

#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/house_style.h"
#include "framework/ui_services.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(data::Connection *connection, QWidget *AOwner) : components::SearchDialog(AOwner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa "));

    const framework::WhiteBand band =
        framework::createWhiteBand(this, QStringLiteral("Panel_ToolBar"), QStringLiteral("Panel_TopToolBar"),
                                   QStringLiteral("ToolBar2"), QStringLiteral("Bevel_Panel"));
    Panel_ToolBar = band.panel;
    Panel_TopToolBar = band.topStrip;
    ToolBar2 = band.toolBar;
    Bevel_Panel = band.bevel;
    // These buttons already exist when this body runs; they only move to the tool bar, and the
    // order of the addWidget() calls is their order in the row.
    for (QWidget *b : {B_OK, B_Cancela}) {
        b->setParent(ToolBar2);
        band.row->addWidget(b);
    }
    ToolButton2 = new QWidget(ToolBar2);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setFixedSize(8, 26);
    band.row->addWidget(ToolButton2);
    Panel2 = new QFrame(ToolBar2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::VLine);
    Panel2->setFixedSize(1, 26);
    band.row->addWidget(Panel2);
    for (QWidget *b : {B_Localiza, B_Tabela}) {
        b->setParent(ToolBar2);
        band.row->addWidget(b);
    }
    B_Tabela->setVisible(false);

    // The search band: choosers and text in a row, the case options stacked at
    // the right, the quiet line under them.
    Panel1->setFixedHeight(54 + 16);
    auto *searchBand = new QVBoxLayout(Panel1);
    searchBand->setContentsMargins(4, 2, 4, 2);
    searchBand->setSpacing(0);
    auto *row = new QHBoxLayout;
    searchBand->addLayout(row);
    searchBand->addWidget(LabelAviso);
    // The stretch factors share out the width 3:2:4, so 360 pixels would split into about 120, 80
    // and 160, minimum sizes permitting.
    row->addWidget(ComboBox1, 3);
    row->addWidget(ComboBox2, 2);
    row->addWidget(Word_Search, 4);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(0);
    for (QRadioButton *r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) stack->addWidget(r);
    row->addLayout(stack);

    // The data objects are parented to the dialog and so go away with it; cdsMain is the one to
    // open and close, while query only holds the statement and its bound value.
    query = new data::Query(connection, this);
    query->setObjectName(QStringLiteral("query"));
    dspMain = new data::DataSetProvider(this);
    dspMain->setObjectName(QStringLiteral("dspMain"));
    dspMain->setDataSet(query);
    cdsMain = new data::ClientDataSet(this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
    cdsMain->setProvider(dspMain);
    DataSource1 = new data::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(cdsMain);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Has to stay above the afterOpen connection further down: Qt calls slots in the order they
    // were connected, and the column work there needs the grid's model to be up to date.
    DBGrid1->setDataSource(DataSource1);
    QHeaderView *titles = DBGrid1->horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { framework::runHandler([this, column] { DBGrid1TitleClick(column); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { framework::runHandler([this] { DBGrid1DblClick(DBGrid1); }); });
    // After the grid's model has taken the new fields.
    connect(cdsMain, &data::DataSet::afterOpen, this, [this] { cdsMainAfterOpen(cdsMain); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    resize(506, 360);
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7()
{
    // Another instance may be the one the global points to, so it is cleared only when it is this
    // dialog.
    if (F_PesquisaGlobal7 == this) F_PesquisaGlobal7 = nullptr;
}

QWidget *TF_PesquisaGlobal7::grid() const { return DBGrid1; }

// ResultField counts from 1: a value of 1 returns field(0). Cancelling gives an invalid QVariant,
// which callers can tell apart from a chosen value. DefaultField and DefaultOperator matter only
// with pgWordSearch.
QVariant TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    cdsMain->close();
    chooseSearchParam(SQL);
    query->setSql(components::wrappedStatement(SQL, OrderField));
    cdsMain->open();

    // The choosers are filled after the opening because the field names come from the opened data
    // set.
    if (Style == pgWordSearch) fillChoosers(cdsMain->fieldNames(), DefaultField, DefaultOperator);
    applyStyle(Style);

    // The guard closes the rows on every way out, an exception included, and only after the return
    // expression has read the chosen value.
    const auto closeRows = qScopeGuard([this] { cdsMain->close(); });
    if (exec() != QDialog::Accepted) return QVariant();
    return cdsMain->field(ResultField - 1)->value();
}

void TF_PesquisaGlobal7::B_LocalizaClick(QObject *)
{
    framework::HourglassGuard hourglass;
    // Starts from the statement now in query, not from the caller's text, so an ordering picked by
    // a title click is still in the lines being edited.
    QStringList lines = query->sql();
    const data::Field *field = cdsMain->active() ? cdsMain->findField(ComboBox1->currentText()) : nullptr;
    // With the rows closed or a name that is not a field, the search text is treated as a string.
    const data::FieldType type = field ? field->dataType() : data::ftString;
    const QString problem = comparesValues() ? searchTextProblem(type) : QString();
    setNotice(problem);
    // Refused before cdsMain is closed, so the list already in the grid stays as it was.
    if (!problem.isEmpty()) {
        framework::showMessage(problem);
        return;
    }
    const QVariant value = writeSearchCondition(lines, type);
    cdsMain->close();
    query->setSql(lines);
    // Binding follows setSql() because the value belongs to the marker in the new text, and
    // precedes open(), which runs it.
    bindSearchValue(*query, value);
    cdsMain->open();

    // No match leaves the empty list on screen. Otherwise one step past the first row tells a
    // single match from several: with 1 row next() reaches the end and OK is clicked for the user,
    // with 2 it does not and the list stays open for a choice.
    if (cdsMain->isEmpty()) return;
    cdsMain->first();
    cdsMain->next();
    if (!cdsMain->eof()) {
        cdsMain->first();
        // Abort() must leave the handler here; if it returned, the OK click below would accept the
        // first of several rows.
        framework::Abort();
    }
    B_OK->Click();
}

void TF_PesquisaGlobal7::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Qt reports the main Return key and the keypad's Enter as different keys; either starts the
    // search.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) B_Localiza->Click();
}

void TF_PesquisaGlobal7::DBGrid1DblClick(QObject *) { B_OK->Click(); }

void TF_PesquisaGlobal7::DBGrid1TitleClick(int Column)
{
    framework::HourglassGuard hourglass;
    // A title's position is not a field index once a field is hidden, so the grid's model
    // translates it.
    const int field = DBGrid1->dataModel()->fieldIndex(Column);
    QStringList lines = query->sql();
    // The field name is read while cdsMain is still open. The new ordering replaces the earlier
    // one, so repeated clicks do not pile up sort columns.
    components::replaceOrdering(lines, components::quotedIdentifier(cdsMain->field(field)->fieldName()));
    cdsMain->close();
    query->setSql(lines);  // keeps the value bound to the search marker
    cdsMain->open();
}

// Needed after each opening, not just the first, because every search and sort reopens cdsMain.
void TF_PesquisaGlobal7::cdsMainAfterOpen(QObject *)
{
    bool hidden = false;
    for (int i = 0; i < cdsMain->fieldCount(); ++i) {
        data::Field *f = cdsMain->field(i);
        if (f->fieldName().toUpper() == u"ROWID") {
            f->setVisible(false);
            hidden = true;
        }
    }
    // Refreshed once after the loop, and before the widths are computed, so that these are
    // measured on the columns that remain.
    if (hidden) DBGrid1->dataModel()->refreshColumns();
    // columns as wide as their titles and the rows they show
    DBGrid1->resizeColumnsToContents();
}
