/*
 * Checks a lookup dialog that works in two ways, chosen by the packet size passed to open(). With
 * -1 it loads the rows once, strips the aliases from the statement and filters in memory as the
 * user types; with a positive size it keeps the aliases, writes searches and orderings into the
 * statement and fetches rows in packets. Tests that must hold for both loop over two packet sizes
 * or take them as data rows. Each test and data row starts with a new dialog from init(), and the
 * steps passed to open() run while it is on screen.
 */
#include "components/C_PesquisaGlobal_lm.h"
#include "components/lookup_grid.h"

#include "framework/SpeedButton.h"
#include "framework/ui_services.h"
#include "tests/support/lookup_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

using Dialog = TF_PesquisaGlobal_lm;
using Step = std::function<void(Dialog &)>;

class tst_C_PesquisaGlobal_lm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void extraiCampos_data();
    void extraiCampos();
    void localOpenShowsAliases();
    void rowidLastIsNotOffered();
    void defaultFieldBeyondAliases();
    void localFilter_data();
    void localFilter();
    void localFilterFollowsTyping();
    void localNumberColumnNeedsNumber();
    void pagedSearchesKeepOneCondition();
    void pagedSearchTextNeverEntersStatement_data();
    void pagedSearchTextNeverEntersStatement();
    void pagedSortRewritesOrdering();
    void pagedFetchesInPackets();
    void openReturnsValueOrNull_data();
    void openReturnsValueOrNull();
    void enterInSearchTextSearchesThenGoesToGrid();
    void keyDownHandlerOnlyInPagedMode();
    void f3SearchesOnlyInWordSearchStyle();
    void bindsReachTheStatement_data();
    void bindsReachTheStatement();

private:
    // A packet of -1 means local mode and a positive number means paged mode with that many rows
    // at a time. The default field and operator, counted from 1, are Descrição and Contendo for
    // the category statement.
    QVariant open(const QStringList &sql, int packet, const Step &step, int defaultField = 2, int defaultOperator = 3,
                  Dialog::pgStyle style = Dialog::pgWordSearch, const data::Params &binds = {});
    static void search(Dialog &d, const QString &field, const QString &op, QRadioButton *textCase, const QString &text);
    static QStringList column(Dialog &d, int c);

    // The directory is declared before the connection, so on destruction the connection goes first
    // and the directory with the database after it.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<data::Connection> m_conn;
    // Created by init() and deleted by cleanup(). Some tests open the same dialog twice, so
    // whatever the first opening leaves behind is seen by the second.
    Dialog *m_dialog = nullptr;
};

void tst_C_PesquisaGlobal_lm::initTestCase()
{
    data::pinBrazilianPortuguese();
    m_path = lookup_test::createDatabase(m_dir);
    m_conn = lookup_test::openConnection(m_path);
}

void tst_C_PesquisaGlobal_lm::init()
{
    m_dialog = new Dialog;
    // The constructor takes no connection, so the query must be given one before the first Open().
    m_dialog->qryPesquisa->setConnection(m_conn.get());
}

void tst_C_PesquisaGlobal_lm::cleanup()
{
    delete m_dialog;
}

// Shows the dialog, runs step in it and returns the chosen value, or null. The step is registered
// first because Open() doesn't return until the dialog is done. A check that fails in the step
// ends the step alone.
QVariant tst_C_PesquisaGlobal_lm::open(const QStringList &sql, int packet, const Step &step, int defaultField,
                                       int defaultOperator, Dialog::pgStyle style, const data::Params &binds)
{
    Dialog &d = *m_dialog;
    lookup_test::whenDialogShows([&d, step](QDialog *) { step(d); });
    return d.Open(sql.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 1, defaultField, defaultOperator, style, packet,
                  QString(), binds);
}

// Makes one complete search in either mode. The text goes in last, because in local mode setting
// it filters at once, with the field, operator and letter case chosen by then.
void tst_C_PesquisaGlobal_lm::search(Dialog &d, const QString &field, const QString &op, QRadioButton *textCase,
                                     const QString &text)
{
    d.ComboBox1->setCurrentText(field);
    d.ComboBox2->setCurrentText(op);
    textCase->setChecked(true);
    d.Word_Search->setText(text);  // local mode searches here
    // In paged mode a new text changes nothing until the search is started.
    if (d.gridMode()) d.B_Localiza->Click();
}

// The texts of one grid column from top to bottom, taken from the grid's own model, so sorting and
// filters show. In paged mode only the rows fetched so far are included.
QStringList tst_C_PesquisaGlobal_lm::column(Dialog &d, int c)
{
    QStringList out;
    for (int r = 0; r < d.gridModel->rowCount(); ++r) out << d.gridModel->index(r, c).data().toString();
    return out;
}

void tst_C_PesquisaGlobal_lm::extraiCampos_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("select");
    // Removing an alias takes its quotes along but leaves the blanks around it, hence the space
    // before the comma and the two before FROM.
    QTest::newRow("aliases") << "SELECT A \"Código\", B \"Descrição\" FROM T" << QStringList{"Código", "Descrição"}
                             << "SELECT A , B  FROM T";
    // The alias is taken out of both halves of the UNION but listed once, as the grid has one
    // title per column.
    QTest::newRow("UNION repeats them") << "SELECT A \"X\" FROM T UNION ALL SELECT 0 \"X\" FROM DUAL"
                                        << QStringList{"X"} << "SELECT A  FROM T UNION ALL SELECT 0  FROM DUAL";
    QTest::newRow("part of an earlier alias is not listed")
        << "SELECT A \"Descrição\", B \"Desc\" FROM T" << QStringList{"Descrição"} << "SELECT A , B  FROM T";
    QTest::newRow("unterminated quote stops short of the end")
        << "SELECT A \"Cod\", B \"Nome" << QStringList{"Cod", "Nom"} << "SELECT A , B \"Nome";
    QTest::newRow("no aliases") << "SELECT A FROM T" << QStringList{} << "SELECT A FROM T";
}

void tst_C_PesquisaGlobal_lm::extraiCampos()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, campos);
    QFETCH(QString, select);
    // Called directly, without opening the dialog: it only splits the text into Campos, the
    // titles, and Select, the statement without them.
    m_dialog->ExtraiCampos(sql);
    QCOMPARE(m_dialog->Campos, campos);
    QCOMPARE(m_dialog->Select, select);
}

void tst_C_PesquisaGlobal_lm::localOpenShowsAliases()
{
    open(lookup_test::categorySql(), -1, [](Dialog &d) {
        QVERIFY(!d.gridMode());
        QCOMPARE(d.Campos, (QStringList{"Categoria", "Descrição"}));  // the UNION's aliases once
        // The stripped statement is put in brackets as a subquery, so it may itself be a UNION.
        QCOMPARE(d.cdsPesquisa->commandText(), QStringLiteral("SELECT * FROM (") + d.Select + u')');
        QVERIFY(!d.Select.contains(u'"'));
        // Without aliases the dataset carries the plain column names, which the local filter is
        // written with. The titles checked below come from Campos, matched by position.
        QCOMPARE(d.cdsPesquisa->fieldNames(), (QStringList{"ID_CATEGORIA", "DESCRICAO"}));
        // Six categories and the row for all of them, which has code 0.
        QCOMPARE(d.cdsPesquisa->recordCount(), 7);
        QCOMPARE(d.gridModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Categoria"));
        QCOMPARE(d.gridModel->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Descrição"));
        QCOMPARE(d.ComboBox1->count(), 2);
        QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("Descrição"));
        QCOMPARE(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        QVERIFY(d.Word_Search->hasFocus());
        QVERIFY(!d.B_Localiza->isEnabled());
        QVERIFY(d.Panel1->isVisible());
        // the footer row under the grid counts the rows shown
        QVERIFY(d.cxGrid1Footer->isVisible());
        QCOMPARE(d.cxGrid1Footer->text(), QStringLiteral("7 registros"));
        // Code 112 also contains 12, yet one row is left: the column filter doesn't search inside
        // the number. The footer must follow and use the singular.
        d.gridModel->setColumnFilter(0, QStringLiteral("12"));
        QCOMPARE(d.cxGrid1Footer->text(), QStringLiteral("1 registro"));
    });
}

void tst_C_PesquisaGlobal_lm::rowidLastIsNotOffered()
{
    // ROWID is the third alias and the default field is 3, so the default points at the very entry
    // that is taken out of the list.
    const QStringList sql{QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\", ROWID \"ROWID\""),
                          QStringLiteral("FROM ATRIO_FIS.CATEGORIA")};
    for (int packet : {-1, 5}) {
        open(sql, packet, [](Dialog &d) {
            QCOMPARE(d.ComboBox1->count(), 2);
            QCOMPARE(d.ComboBox1->currentIndex(), -1);  // the default pointed at ROWID, deleted after selecting
            QCOMPARE(d.gridModel->columnCount(), 3);    // the grid still shows it
            QCOMPARE(d.gridModel->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("ROWID"));
        }, 3);
    }
}

// Field 3 of a statement with two aliases selects nothing; it must not fall back to another field.
void tst_C_PesquisaGlobal_lm::defaultFieldBeyondAliases()
{
    open(lookup_test::categorySql(), -1, [](Dialog &d) { QCOMPARE(d.ComboBox1->currentIndex(), -1); }, 3, 1);
}

// Each row gives the exact filter text as well as the codes found, since two different filters
// could find the same rows.
void tst_C_PesquisaGlobal_lm::localFilter_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("textCase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("codes");
    // On an integer column Contendo becomes an equality, so 12 finds only 12 and not 112.
    QTest::newRow("integer column, Contendo: equality")
        << "Categoria" << "Contendo" << "RadioMaiuscula" << "12" << "ID_CATEGORIA = 12" << QStringList{"12"};
    QTest::newRow("integer column, =") << "Categoria" << "=" << "RadioIdentico" << "112" << "ID_CATEGORIA = '112'"
                                      << QStringList{"112"};
    QTest::newRow("upper case: only the search text changes")
        << "Descrição" << "Contendo" << "RadioMaiuscula" << "ter" << "DESCRICAO LIKE '%TER%'" << QStringList{"4"};
    // The filter tells upper from lower case and the stored value is Veículos, so VEÍ finds
    // nothing. Paged mode differs here: its upper case search finds mixed-case values too.
    QTest::newRow("upper case finds no mixed-case value")
        << "Descrição" << "Contendo" << "RadioMaiuscula" << "veí" << "DESCRICAO LIKE '%VEÍ%'" << QStringList{};
    QTest::newRow("lower case") << "Descrição" << "Iniciado" << "RadioMinuscula" << "COMP" << "DESCRICAO LIKE 'comp%'"
                                << QStringList{};
    QTest::newRow("as typed") << "Descrição" << "Iniciado" << "RadioIdentico" << "Comp" << "DESCRICAO LIKE 'Comp%'"
                              << QStringList{"12"};
    QTest::newRow("Finalizado") << "Descrição" << "Finalizado" << "RadioIdentico" << "s" << "DESCRICAO LIKE '%s'"
                                << QStringList{"1", "2", "12", "112"};
    // A quote inside a filter value is written twice, so d'E becomes d''E and the value doesn't
    // end early.
    QTest::newRow("quote doubled") << "Descrição" << "Contendo" << "RadioIdentico" << "d'E" << "DESCRICAO LIKE '%d''E%'"
                                   << QStringList{"3"};
    // Both quotes of the text are doubled and the filter's own closing quote follows, which gives
    // the three at the end. The whole text is one value that no description equals.
    QTest::newRow("text that looks like a filter")
        << "Descrição" << "=" << "RadioIdentico" << "x' OR DESCRICAO <> '" << "DESCRICAO = 'x'' OR DESCRICAO <> '''"
        << QStringList{};
    // Every row but TERRENOS, code 4, with the row for all last: the codes are listed in the order
    // of the statement.
    QTest::newRow("<>") << "Descrição" << "<>" << "RadioIdentico" << "TERRENOS" << "DESCRICAO <> 'TERRENOS'"
                        << QStringList{"1", "2", "3", "12", "112", "0"};
}

void tst_C_PesquisaGlobal_lm::localFilter()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, textCase);
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QFETCH(QStringList, codes);
    framework::MessageRecorder messages;
    open(lookup_test::categorySql(), -1, [&](Dialog &d) {
        // The data rows name the radio button by its object name, which is how findChild gets it.
        search(d, field, op, d.findChild<QRadioButton *>(textCase), text);
        QCOMPARE(d.cdsPesquisa->filterText(), filter);
        QVERIFY(d.cdsPesquisa->filtered());
        QCOMPARE(column(d, 0), codes);
    });
    // No message may appear, neither for a text that finds nothing nor for one full of quotes.
    QCOMPARE(messages.texts(), QStringList());
}

// Nothing but typing happens here: each key changes the filter, with the default field, operator
// and letter case. The typed te finds TERRENOS as TE.
void tst_C_PesquisaGlobal_lm::localFilterFollowsTyping()
{
    open(lookup_test::categorySql(), -1, [](Dialog &d) {
        QTest::keyClicks(d.Word_Search, QStringLiteral("te"));
        QVERIFY(d.B_Localiza->isEnabled());
        QCOMPARE(column(d, 0), QStringList{"4"});
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        QCOMPARE(d.cdsPesquisa->filterText(), QStringLiteral("DESCRICAO LIKE '%T%'"));
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        // An empty text turns the filter off, where a pattern with nothing between the percent
        // signs would stay active.
        QVERIFY(!d.cdsPesquisa->filtered());  // all rows again
        QVERIFY(!d.B_Localiza->isEnabled());
        QCOMPARE(d.gridModel->rowCount(), 7);
    });
}

// The field accepts only numbers, so 1x can't be compared. The reason goes to the label under the
// user's eyes and not to a message box, which would interrupt the typing at each key.
void tst_C_PesquisaGlobal_lm::localNumberColumnNeedsNumber()
{
    framework::MessageRecorder messages;
    const QString why = QStringLiteral("\"1x\" não é um número: o campo \"Categoria\" aceita somente números.");
    open(lookup_test::categorySql(), -1, [&](Dialog &d) {
        d.ComboBox1->setCurrentIndex(0);
        QTest::keyClicks(d.Word_Search, QStringLiteral("1x"));
        // typing: nothing found, said on the quiet line only
        QCOMPARE(d.gridModel->rowCount(), 0);
        QCOMPARE(d.LabelAviso->text(), why);
        QVERIFY(messages.messages().empty());
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        // Going back to 1 is a valid number again: one row, not the four codes that contain that
        // digit, and the label is emptied.
        QCOMPARE(d.gridModel->rowCount(), 1);  // "1"
        QCOMPARE(d.LabelAviso->text(), QString());
    });
    QVERIFY(messages.messages().empty());
}

// Runs several searches in the same dialog. Each must replace the condition of the one before; if
// they piled up, the second search here, for Im, would find nothing among the descriptions
// containing má.
void tst_C_PesquisaGlobal_lm::pagedSearchesKeepOneCondition()
{
    open(lookup_test::categorySql(), 50, [](Dialog &d) {
        QVERIFY(d.gridMode());
        // Paged mode keeps the aliases in the statement, so the fields themselves are named by the
        // titles, and the conditions use those names.
        QCOMPARE(d.cdsPesquisa->fieldNames(), (QStringList{"Categoria", "Descrição"}));
        // The text becomes upper case and still finds Máquinas e Equipamentos, so the column is
        // compared in upper case as well.
        search(d, QStringLiteral("Descrição"), QStringLiteral("Contendo"), d.RadioMaiuscula, QStringLiteral("má"));
        QCOMPARE(column(d, 0), QStringList{"2"});
        search(d, QStringLiteral("Descrição"), QStringLiteral("Iniciado"), d.RadioIdentico, QStringLiteral("Im"));
        QCOMPARE(column(d, 0), QStringList{"112"});
        const QStringList lines = d.qryPesquisa->sql();
        // The last three lines of the statement are the two markers with the condition between
        // them. The markers stay in place and show the next search where to write.
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"/* Clausula WHERE */", "WHERE \"Descrição\" LIKE :PESQUISA", "/* Clausula ORDER BY */"}));
        QCOMPARE(lines.count(QStringLiteral("/* Clausula WHERE */")), 1);
        // The percent sign belongs to the bound value, not to the statement: Iniciado gives Im%.
        QCOMPARE(d.qryPesquisa->paramByName(QStringLiteral("PESQUISA")).value().toString(), QStringLiteral("Im%"));
        // A number column compared as typed compares numbers.
        search(d, QStringLiteral("Categoria"), QStringLiteral("="), d.RadioIdentico, QStringLiteral("0"));
        QCOMPARE(column(d, 1), QStringList{"<Todas>"});
        // An empty text is searched like any other: a pattern of percent signs.
        search(d, QStringLiteral("Descrição"), QStringLiteral("Contendo"), d.RadioMaiuscula, QString());
        QCOMPARE(d.gridModel->rowCount(), 7);
    });
}

void tst_C_PesquisaGlobal_lm::pagedSearchTextNeverEntersStatement_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Rows 31 to 36 have descriptions made of characters that mean something in SQL; each must be
    // found by its own text. The last two texts would change the result if they were read as SQL,
    // and must find nothing.
    QTest::newRow("quote") << "=" << "O'Brien" << QStringList{"31"};
    QTest::newRow("quote, Contendo") << "Contendo" << "'" << QStringList{"31"};
    QTest::newRow("percent") << "=" << "50% Filial" << QStringList{"32"};
    QTest::newRow("comment dashes") << "=" << "a--b" << QStringList{"33"};
    QTest::newRow("comment start") << "=" << "c/*d" << QStringList{"34"};
    QTest::newRow("colon") << "=" << "e:f" << QStringList{"35"};
    QTest::newRow("semicolon") << "=" << "g;h" << QStringList{"36"};
    QTest::newRow("always true") << "=" << "x' OR 'a'='a" << QStringList{};
    QTest::newRow("union") << "Contendo" << "' UNION SELECT 1, USER FROM DUAL --" << QStringList{};
}

void tst_C_PesquisaGlobal_lm::pagedSearchTextNeverEntersStatement()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    framework::MessageRecorder messages;
    open(lookup_test::costObjectSql(), 100, [&](Dialog &d) {
        // Taken after opening, when both markers are already in the statement and no condition is.
        const QStringList before = d.qryPesquisa->sql();
        search(d, QStringLiteral("Descrição"), op, d.RadioIdentico, text);
        QCOMPARE(column(d, 0), codes);
        // The statement is the one before the search plus one condition line.
        QStringList expected = before;
        const QString comparison = op == u"=" ? op : QStringLiteral("LIKE");
        // The last line of the statement is the ordering marker, so size - 1 puts the condition
        // just above it. Only = keeps its own sign; Contendo, the other operator used here,
        // becomes LIKE.
        expected.insert(before.size() - 1, QStringLiteral("WHERE \"Descrição\" %1 :PESQUISA").arg(comparison));
        QCOMPARE(d.qryPesquisa->sql(), expected);
    });
    QCOMPARE(messages.texts(), QStringList());
}

// In paged mode the database does the sorting, since the grid may hold only part of the rows. The
// sort keys of the grid are therefore turned into an ORDER BY line, while the condition of the
// search stays.
void tst_C_PesquisaGlobal_lm::pagedSortRewritesOrdering()
{
    open(lookup_test::categorySql(), 50, [](Dialog &d) {
        search(d, QStringLiteral("Descrição"), QStringLiteral("Finalizado"), d.RadioIdentico, QStringLiteral("s"));
        // Column 1 first and then column 0, each with its own direction; the ORDER BY line must
        // keep that sequence.
        d.gridModel->setSortKeys({{1, Qt::AscendingOrder}, {0, Qt::DescendingOrder}});
        d.cxGrid1DBTableView1DataControllerSortingChanged(d.cxGrid1DBTableView1);
        QStringList lines = d.qryPesquisa->sql();
        QCOMPARE(lines.mid(lines.size() - 4),
                 (QStringList{"/* Clausula WHERE */", "WHERE \"Descrição\" LIKE :PESQUISA", "/* Clausula ORDER BY */",
                              "ORDER BY \"Descrição\" ASC, \"Categoria\" DESC"}));
        QCOMPARE(column(d, 1), (QStringList{"Computadores", "Impressoras", "Máquinas e Equipamentos", "Veículos"}));

        // A title click sorts descending on the second click; the statement follows the grid.
        QHeaderView *h = d.cxGrid1DBTableView1->horizontalHeader();
        const QPoint title(h->sectionViewportPosition(0) + 5, h->height() / 2);
        // Two plain clicks replace the two-column sort by Categoria alone, first ascending and
        // then descending.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, title);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, title);
        QCOMPARE(d.qryPesquisa->sql().last(), QStringLiteral("ORDER BY \"Categoria\" DESC"));
        // Descending as numbers; as text the order would be 2, 12, 112, 1.
        QCOMPARE(column(d, 0), (QStringList{"112", "12", "2", "1"}));

        // Taking the last column out of the sort leaves the marker alone.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::ControlModifier, title);
        lines = d.qryPesquisa->sql();
        QCOMPARE(lines.last(), QStringLiteral("/* Clausula ORDER BY */"));
        QCOMPARE(lines.mid(lines.size() - 3, 2),
                 (QStringList{"/* Clausula WHERE */", "WHERE \"Descrição\" LIKE :PESQUISA"}));
        // The same four rows as after the search, so dropping the ordering didn't drop the
        // condition.
        QCOMPARE(d.gridModel->rowCount(), 4);
    });
}

void tst_C_PesquisaGlobal_lm::pagedFetchesInPackets()
{
    open(lookup_test::costObjectSql(), 10, [](Dialog &d) {
        const int first = d.cdsPesquisa->recordCount();
        // At least one packet of 10, perhaps more if the grid asks for enough rows to fill its
        // height, but not all 69.
        QVERIFY(first >= 10);
        QVERIFY(first < 69);
        QVERIFY(d.cdsPesquisa->canFetchMore());
        QScrollBar *bar = d.cxGrid1DBTableView1->verticalScrollBar();
        // Scrolling to the end makes the grid ask for more. From 10 rows, six more packets reach
        // 69; the limit of 20 ends the loop, and lets the count below fail, should the fetching
        // stop making progress.
        for (int i = 0; i < 20 && d.cdsPesquisa->canFetchMore(); ++i) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(d.cdsPesquisa->recordCount(), 69);
        QCOMPARE(d.gridModel->rowCount(), 69);
    });
}

// The row for all has code 0, which must come back as a valid value: a caller tells it from a
// cancelled dialog by null and not by zero.
void tst_C_PesquisaGlobal_lm::openReturnsValueOrNull_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("OK") << "ok" << QVariant(qint64(12));
    QTest::newRow("Enter in the grid") << "enter" << QVariant(qint64(12));
    QTest::newRow("double click") << "double" << QVariant(qint64(12));
    QTest::newRow("the all row") << "all" << QVariant(qint64(0));
    QTest::newRow("Cancela") << "cancel" << QVariant();
    QTest::newRow("Esc") << "esc" << QVariant();
    QTest::newRow("window closed") << "close" << QVariant();
}

void tst_C_PesquisaGlobal_lm::openReturnsValueOrNull()
{
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    // Both modes run in the same dialog, so the second opening also shows that nothing from the
    // first, such as a filter, is left.
    for (int packet : {-1, 3}) {
        const QVariant v = open(lookup_test::categorySql(), packet, [&](Dialog &d) {
            if (how == u"all") {
                // The row for all stands at the end of this statement.
                d.cdsPesquisa->last();
            } else {
                search(d, QStringLiteral("Descrição"), QStringLiteral("Iniciado"), d.RadioIdentico, QStringLiteral("Comp"));
                // A single row found doesn't close this dialog; the user still has to accept it.
                QCOMPARE(d.gridModel->rowCount(), 1);
            }
            QTableView *grid = d.cxGrid1DBTableView1;
            grid->setFocus();
            const QModelIndex row = grid->currentIndex();
            if (how == u"ok" || how == u"all") d.B_OK->click();
            else if (how == u"enter") QTest::keyClick(grid, Qt::Key_Return);
            else if (how == u"double") {
                // The place of the row is worked out after the search, because filtering moves the
                // rows.
                const QPoint at = grid->visualRect(row).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
            else if (how == u"cancel") d.B_Cancela->click();
            else if (how == u"esc") QTest::keyClick(grid, Qt::Key_Escape);
            else d.close();
        });
        QCOMPARE(v.isValid(), expected.isValid());
        if (expected.isValid()) QCOMPARE(v.toLongLong(), expected.toLongLong());
        // Once a value has been accepted, the dataset must be closed and its filter emptied, ready
        // for the next opening.
        if (expected.isValid()) {
            QVERIFY(!m_dialog->cdsPesquisa->active());
            QCOMPARE(m_dialog->cdsPesquisa->filterText(), QString());
        }
    }
}

// Enter must leave the focus in the grid, so that a second Enter can accept the row. In local mode
// the rows are already filtered by the typing; in paged mode Enter is what runs the search.
void tst_C_PesquisaGlobal_lm::enterInSearchTextSearchesThenGoesToGrid()
{
    for (int packet : {-1, 50}) {
        open(lookup_test::categorySql(), packet, [](Dialog &d) {
            d.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
            d.RadioIdentico->setChecked(true);
            QTest::keyClicks(d.Word_Search, QStringLiteral("Imp"));
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            QVERIFY(d.isVisible());
            QCOMPARE(column(d, 0), QStringList{"112"});
            QVERIFY(d.cxGrid1DBTableView1->hasFocus());
        });
    }
}

// Calls the key handler directly to see what it does by itself: in local mode it must not search,
// as the typing has done so, and all seven rows stay; in paged mode it runs the search and finds
// TERRENOS.
void tst_C_PesquisaGlobal_lm::keyDownHandlerOnlyInPagedMode()
{
    for (int packet : {-1, 50}) {
        open(lookup_test::categorySql(), packet, [packet](Dialog &d) {
            // Without this, setting the text would filter at once in local mode, and the handler's
            // own effect couldn't be told from it.
            d.Word_Search->blockSignals(true);  // no search while typing
            d.Word_Search->setText(QStringLiteral("TERR"));
            d.Word_Search->blockSignals(false);
            int key = Qt::Key_Return;
            d.Word_SearchKeyDown(d.Word_Search, key, Qt::NoModifier);
            QCOMPARE(d.gridModel->rowCount(), packet == -1 ? 7 : 1);
        });
    }
}

void tst_C_PesquisaGlobal_lm::f3SearchesOnlyInWordSearchStyle()
{
    open(lookup_test::categorySql(), 50, [](Dialog &d) {
        d.Word_Search->setText(QStringLiteral("TERR"));
        // The key is sent to the grid, not to the text, so F3 must work wherever the focus is in
        // the dialog.
        QTest::keyClick(d.cxGrid1DBTableView1, Qt::Key_F3);
        QCOMPARE(d.gridModel->rowCount(), 1);
        QVERIFY(d.isVisible());
    });
    open(lookup_test::categorySql(), 50, [](Dialog &d) {
        QVERIFY(!d.Panel1->isVisible());
        QVERIFY(!d.B_Localiza->isVisible());
        QVERIFY(!d.Pesquisar1->isEnabled());
        QVERIFY(d.cxGrid1DBTableView1->hasFocus());
        // The text is set although its panel is hidden, so that F3 would have something to find;
        // all seven rows must stay because its action is disabled in this style.
        d.Word_Search->setText(QStringLiteral("TERR"));
        QTest::keyClick(d.cxGrid1DBTableView1, Qt::Key_F3);
        QCOMPARE(d.gridModel->rowCount(), 7);
    }, 2, 3, Dialog::pgSingle);
}

// The caller's own parameter must work in both modes: local mode runs the statement inside a
// subquery, and paged mode runs it again for each search with a second parameter added.
void tst_C_PesquisaGlobal_lm::bindsReachTheStatement_data()
{
    QTest::addColumn<int>("packet");
    QTest::newRow("local") << -1;
    QTest::newRow("paged") << 50;
}

void tst_C_PesquisaGlobal_lm::bindsReachTheStatement()
{
    QFETCH(int, packet);
    data::Params binds;
    // Keeps the codes above 10, 12 and 112. Without its value the statement couldn't pick them
    // out.
    binds.add(QStringLiteral("MINIMO")).setValue(qint64(10));
    const QStringList sql{QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\""),
                          QStringLiteral("FROM ATRIO_FIS.CATEGORIA WHERE ID_CATEGORIA > :MINIMO")};
    open(sql, packet, [](Dialog &d) {
        QCOMPARE(column(d, 0), (QStringList{"12", "112"}));
        // Computadores and Impressoras both contain an o, as does Veículos with code 1. That one
        // staying out shows that :MINIMO still holds after the search.
        search(d, QStringLiteral("Descrição"), QStringLiteral("Contendo"), d.RadioIdentico, QStringLiteral("o"));
        QCOMPARE(column(d, 0), (QStringList{"12", "112"}));
    }, 2, 3, Dialog::pgWordSearch, binds);
}

QTEST_MAIN(tst_C_PesquisaGlobal_lm)
#include "tst_C_PesquisaGlobal_lm.moc"
