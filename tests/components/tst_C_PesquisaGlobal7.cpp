/*
 * Drives the lookup dialog as a user would, against a small database, and checks the statement it
 * builds, the rows it shows and the value it returns. One connection serves the whole run, while
 * each test and each data row gets a fresh dialog from init() that cleanup() deletes. Most tests
 * pass open() a step that runs once the dialog is on screen; the step fills in the search with
 * prepare(), starts it by key or button and looks at the result. What can only be known after
 * closing, such as the returned value, is checked once open() has returned.
 */
#include "components/C_PesquisaGlobal7.h"

#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/ui_services.h"
#include "tests/support/lookup_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

using Dialog = TF_PesquisaGlobal7;
using Step = std::function<void(Dialog &)>;

class tst_C_PesquisaGlobal7 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void usesTheConnectionItIsGiven();
    void fieldNamesAndRowidHidden();
    void oneRowIsAcceptedAtOnce();
    void twoRowsStayOnTheFirstQuietly_data();
    void twoRowsStayOnTheFirstQuietly();
    void noRowLeavesAnEmptyGrid();
    void titleClickOrdersByThatColumnAlone();
    void titleClickQuotesTheName();
    void typingOnlyEnablesLocalizar();
    void searchTextNeverEntersStatement_data();
    void searchTextNeverEntersStatement();
    void acceptOrCancel_data();
    void acceptOrCancel();
    void singleStyle();

private:
    // The defaults select the second field and the third operator, counted from 1, in the word
    // search style and with no ordering asked for.
    QVariant open(const QStringList &sql, const Step &step, int defaultField = 2, int defaultOperator = 3,
                  Dialog::pgStyle style = Dialog::pgWordSearch, const QString &orderField = QString());
    static void prepare(Dialog &d, const QString &field, const QString &op, QRadioButton *textCase, const QString &text);
    static QStringList column(Dialog &d, int c);

    // Members are destroyed from last to first, so the connection goes before the directory that
    // holds its database is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<data::Connection> m_conn;
    // Owned by the test between init() and cleanup(). It outlives open(), so tests can still look
    // at its datasets after the dialog has closed.
    Dialog *m_dialog = nullptr;
};

void tst_C_PesquisaGlobal7::initTestCase()
{
    data::pinBrazilianPortuguese();
    m_conn = lookup_test::openConnection(lookup_test::createDatabase(m_dir));
}

void tst_C_PesquisaGlobal7::init()
{
    m_dialog = new Dialog(m_conn.get());
}

void tst_C_PesquisaGlobal7::cleanup()
{
    // Qt Test calls cleanup() after a failed test too, so a failure doesn't leave a dialog behind
    // for the next one.
    delete m_dialog;
}

// Shows the dialog, runs step in it and returns what the dialog gives back. A failed QVERIFY or
// QCOMPARE inside step leaves only the step: open() still returns and the checks after it still
// run.
QVariant tst_C_PesquisaGlobal7::open(const QStringList &sql, const Step &step, int defaultField, int defaultOperator,
                                     Dialog::pgStyle style, const QString &orderField)
{
    Dialog &d = *m_dialog;
    // Has to be set up before Open(), which doesn't return until the dialog is done.
    lookup_test::whenDialogShows([&d, step](QDialog *) { step(d); });
    return d.Open(sql.join(QStringLiteral("\r\n")), 1, defaultField, defaultOperator, style, orderField);
}

// Fills in field, operator, letter case and text, and leaves the focus in the text. It starts no
// search: in this dialog that takes Enter, F3 or the Localizar button, which the caller chooses.
void tst_C_PesquisaGlobal7::prepare(Dialog &d, const QString &field, const QString &op, QRadioButton *textCase,
                                    const QString &text)
{
    d.ComboBox1->setCurrentText(field);
    d.ComboBox2->setCurrentText(op);
    textCase->setChecked(true);
    d.Word_Search->setText(text);
    d.Word_Search->setFocus();
}

// The texts of one grid column from top to bottom, as the model shows them; c counts the visible
// columns, so a hidden ROWID takes no number.
QStringList tst_C_PesquisaGlobal7::column(Dialog &d, int c)
{
    QStringList out;
    QAbstractItemModel *m = d.DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
}

void tst_C_PesquisaGlobal7::usesTheConnectionItIsGiven()
{
    Dialog d(m_conn.get());
    QCOMPARE(d.query->connection(), m_conn.get());
    QCOMPARE(d.windowTitle(), QStringLiteral("Pesquisa "));
}

void tst_C_PesquisaGlobal7::fieldNamesAndRowidHidden()
{
    // ROWID stands in the middle on purpose: Descrição must move up to entry 1 of the field list
    // and to column 1 of the grid.
    const QStringList sql{QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", ROWID, DESCRICAO \"Descrição\""),
                          QStringLiteral("FROM ATRIO_FIS.CATEGORIA")};
    framework::MessageRecorder messages;
    open(sql, [](Dialog &d) {
        QCOMPARE(d.ComboBox1->count(), 2);
        QCOMPARE(d.ComboBox1->itemText(0), QStringLiteral("Categoria"));
        QCOMPARE(d.ComboBox1->itemText(1), QStringLiteral("Descrição"));
        QCOMPARE(d.ComboBox1->currentIndex(), -1);  // entry 2 was ROWID, deleted after selecting it
        QCOMPARE(d.DBGrid1->model()->columnCount(), 2);
        QCOMPARE(d.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        // columns as wide as their titles and values
        for (int c = 0; c < 2; ++c) {
            // QTableView makes sizeHintForColumn protected while QAbstractItemView has it public,
            // so the call goes through the base class.
            QVERIFY(d.DBGrid1->columnWidth(c) >= static_cast<QAbstractItemView *>(d.DBGrid1)->sizeHintForColumn(c));
            QVERIFY(d.DBGrid1->columnWidth(c) >= d.DBGrid1->horizontalHeader()->sectionSizeHint(c));
        }
        QVERIFY(d.Word_Search->hasFocus());
        // Hidden again after a search (this one finds several rows and stops quietly).
        prepare(d, QStringLiteral("Descrição"), QStringLiteral("Contendo"), d.RadioIdentico, QStringLiteral("o"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QVERIFY(d.cdsMain->recordCount() > 1);
        QCOMPARE(d.DBGrid1->model()->columnCount(), 2);
    });
    // An empty list means that no message was shown from opening to closing.
    QCOMPARE(messages.texts(), QStringList());
}

// A search that finds exactly one row accepts it and closes the dialog, with no click on OK.
void tst_C_PesquisaGlobal7::oneRowIsAcceptedAtOnce()
{
    const QVariant v = open(lookup_test::categorySql(), [](Dialog &d) {
        // The text is typed in lower case and the value is stored as Computadores, yet the upper
        // case option finds it: the comparison doesn't depend on how the value is stored.
        prepare(d, QStringLiteral("Descrição"), QStringLiteral("Iniciado"), d.RadioMaiuscula, QStringLiteral("comp"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(v.toLongLong(), 12);
    // The rows are closed by the time Open() returns, so a caller has only the returned value to
    // use.
    QVERIFY(!m_dialog->cdsMain->active());
}

void tst_C_PesquisaGlobal7::twoRowsStayOnTheFirstQuietly_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the search text") << "enter";
    QTest::newRow("Localizar button") << "button";
    QTest::newRow("F3") << "f3";
}

// Four descriptions end in s, so the dialog must stay open, on the first of them and without a
// message, whichever way the search was started.
void tst_C_PesquisaGlobal7::twoRowsStayOnTheFirstQuietly()
{
    QFETCH(QString, how);
    framework::MessageRecorder messages;
    const QVariant v = open(lookup_test::categorySql(), [&](Dialog &d) {
        // Starts from the last row, so that standing on row 0 afterwards is the work of the search
        // and not where the dialog happened to be.
        d.cdsMain->last();
        prepare(d, QStringLiteral("Descrição"), QStringLiteral("Finalizado"), d.RadioIdentico, QStringLiteral("s"));
        if (how == u"enter") QTest::keyClick(d.Word_Search, Qt::Key_Return);
        else if (how == u"button") QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        else QTest::keyClick(d.Word_Search, Qt::Key_F3);
        QVERIFY(d.isVisible());
        QCOMPARE(d.cdsMain->recordCount(), 4);
        QCOMPARE(d.cdsMain->recNo(), 0);
        QCOMPARE(d.DBGrid1->currentIndex().row(), 0);
        QVERIFY(d.Word_Search->hasFocus());  // the abort ended the Enter path before the grid took the focus
        d.B_OK->click();
    });
    QCOMPARE(v.toLongLong(), 1);  // "Veículos", the first of the four
    QCOMPARE(messages.texts(), QStringList());
}

void tst_C_PesquisaGlobal7::noRowLeavesAnEmptyGrid()
{
    open(lookup_test::categorySql(), [](Dialog &d) {
        prepare(d, QStringLiteral("Descrição"), QStringLiteral("="), d.RadioIdentico, QStringLiteral("Nada"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(d.DBGrid1->model()->rowCount(), 0);
        // With nothing found the focus does move to the grid, unlike the search with several rows,
        // where it stays in the text.
        QVERIFY(d.DBGrid1->hasFocus());
    });
}

void tst_C_PesquisaGlobal7::titleClickOrdersByThatColumnAlone()
{
    open(lookup_test::categorySql(), [](Dialog &d) {
        prepare(d, QStringLiteral("Descrição"), QStringLiteral("Finalizado"), d.RadioIdentico, QStringLiteral("s"));
        // The search puts a condition into the statement, so the clicks below also show that
        // ordering leaves it in place.
        d.B_Localiza->click();  // four rows: stays open
        QHeaderView *h = d.DBGrid1->horizontalHeader();
        const auto click = [&](int section) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        };
        const QStringList tail{"/* Clausula WHERE */", "WHERE \"Descrição\" LIKE :PESQUISA", "/* Clausula ORDER BY */"};
        // The second click on the same title must neither add a second ORDER BY line nor turn the
        // order round.
        for (int i = 0; i < 2; ++i) {
            click(1);
            const QStringList lines = d.query->sql();
            QCOMPARE(lines.mid(lines.size() - 4), tail + QStringList{"ORDER BY \"Descrição\""});
            QCOMPARE(column(d, 1), (QStringList{"Computadores", "Impressoras", "Máquinas e Equipamentos", "Veículos"}));
        }
        click(0);
        const QStringList lines = d.query->sql();
        QCOMPARE(lines.mid(lines.size() - 4), tail + QStringList{"ORDER BY \"Categoria\""});
        // The codes are ordered as numbers; as text, 112 would come before 12 and 2.
        QCOMPARE(column(d, 0), (QStringList{"1", "2", "12", "112"}));
    });
}

// A column title with a dot and blanks only works in ORDER BY between double quotes; without them
// the statement would fail and show a message.
void tst_C_PesquisaGlobal7::titleClickQuotesTheName()
{
    // (A double quote inside the name would be doubled; Oracle names cannot hold one.)
    const QStringList sql{QStringLiteral("SELECT DESCRICAO \"Descrição\", ID_CATEGORIA \"Cód. da categoria\""),
                          QStringLiteral("FROM ATRIO_FIS.CATEGORIA")};
    framework::MessageRecorder messages;
    open(sql, [](Dialog &d) {
        d.DBGrid1TitleClick(1);
        QCOMPARE(d.query->sql().last(), QStringLiteral("ORDER BY \"Cód. da categoria\""));
        QCOMPARE(column(d, 1).first(), QStringLiteral("1"));
    });
    QCOMPARE(messages.texts(), QStringList());
}

// Typing must not touch the statement or the seven rows. It only switches the button, which is
// enabled while there is some text.
void tst_C_PesquisaGlobal7::typingOnlyEnablesLocalizar()
{
    open(lookup_test::categorySql(), [](Dialog &d) {
        const QStringList before = d.query->sql();
        QVERIFY(!d.B_Localiza->isEnabled());
        QTest::keyClicks(d.Word_Search, QStringLiteral("Ve"));
        QVERIFY(d.B_Localiza->isEnabled());
        QCOMPARE(d.DBGrid1->model()->rowCount(), 7);
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        QVERIFY(!d.B_Localiza->isEnabled());
        QCOMPARE(d.query->sql(), before);
    });
}

// Each text but the last is the whole description of one row, so it is found only if it reaches
// the database unchanged. The last would match every row if it became part of the condition; as a
// plain value it matches none and the result is null.
void tst_C_PesquisaGlobal7::searchTextNeverEntersStatement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("code");
    QTest::newRow("quote") << "O'Brien" << QVariant(31);
    QTest::newRow("percent") << "50% Filial" << QVariant(32);
    QTest::newRow("comment dashes") << "a--b" << QVariant(33);
    QTest::newRow("comment start") << "c/*d" << QVariant(34);
    QTest::newRow("colon") << "e:f" << QVariant(35);
    QTest::newRow("semicolon") << "g;h" << QVariant(36);
    QTest::newRow("always true") << "x' OR 'a'='a" << QVariant();
}

void tst_C_PesquisaGlobal7::searchTextNeverEntersStatement()
{
    QFETCH(QString, text);
    QFETCH(QVariant, code);
    framework::MessageRecorder messages;
    const QVariant v = open(lookup_test::costObjectSql(), [&](Dialog &d) {
        prepare(d, QStringLiteral("Descrição"), QStringLiteral("="), d.RadioIdentico, text);
        d.B_Localiza->click();
        // The last line is the marker for the ordering, so the condition is the line before it. It
        // holds the parameter's name, whatever the text was.
        QCOMPARE(d.query->sql().at(d.query->sql().size() - 2), QStringLiteral("WHERE \"Descrição\" = :PESQUISA"));
    });
    QCOMPARE(v.isValid(), code.isValid());
    if (code.isValid()) QCOMPARE(v.toLongLong(), code.toLongLong());
    QCOMPARE(messages.texts(), QStringList());
}

void tst_C_PesquisaGlobal7::acceptOrCancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("Enter in the grid") << "enter" << QVariant(112);
    QTest::newRow("double click") << "double" << QVariant(112);
    QTest::newRow("OK") << "ok" << QVariant(112);
    QTest::newRow("Cancela") << "cancel" << QVariant();
    QTest::newRow("Esc") << "esc" << QVariant();
}

void tst_C_PesquisaGlobal7::acceptOrCancel()
{
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    const QVariant v = open(lookup_test::categorySql(), [&](Dialog &d) {
        QCOMPARE(d.query->sql().last(), QStringLiteral("ORDER BY \"Descrição\""));
        // Records count from 0, so this is the third row in the order by description.
        d.cdsMain->setRecNo(2);  // Impressoras
        TDBGrid *grid = d.DBGrid1;
        grid->setFocus();
        const QPoint at = grid->visualRect(grid->currentIndex()).center();
        if (how == u"enter") QTest::keyClick(grid, Qt::Key_Return);
        else if (how == u"double") {
            // A real double click arrives as a press and release followed by the double click, so
            // both are sent, to the same point.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        } else if (how == u"ok") d.B_OK->click();
        else if (how == u"cancel") d.B_Cancela->click();
        else QTest::keyClick(grid, Qt::Key_Escape);
    }, 2, 3, Dialog::pgWordSearch, QStringLiteral(" Descrição "));
    QCOMPARE(v.isValid(), expected.isValid());
    if (expected.isValid()) QCOMPARE(v.toLongLong(), expected.toLongLong());
    // Holds for the cancelled rows as well: the dataset is closed however the dialog ends.
    QVERIFY(!m_dialog->cdsMain->active());
}

// In this style the dialog is a plain list: the search panel and button are hidden, the grid has
// the focus from the start, and F3 must leave the statement alone because its action is disabled.
void tst_C_PesquisaGlobal7::singleStyle()
{
    open(lookup_test::categorySql(), [](Dialog &d) {
        QCOMPARE(d.Tag, 0);
        QVERIFY(!d.Panel1->isVisible());
        QVERIFY(!d.B_Localiza->isVisible());
        QVERIFY(!d.Pesquisar1->isEnabled());
        QVERIFY(d.DBGrid1->hasFocus());
        const QStringList before = d.query->sql();
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        QCOMPARE(d.query->sql(), before);
    }, 2, 3, Dialog::pgSingle);
}

QTEST_MAIN(tst_C_PesquisaGlobal7)
#include "tst_C_PesquisaGlobal7.moc"
