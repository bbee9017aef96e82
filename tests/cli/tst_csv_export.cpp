// The CSV texts of both forms: quoting by each form's separator, and texts
// that a spreadsheet would run as formulas written with a leading apostrophe,
// numbers never altered.
#include "cli/csv_export.h"

#include <QtTest>

using cli::CsvForm;

// Checks cli::csvText against a table of texts, with the expected result written out beside each
// input. QtTest calls text() once per row that text_data() adds, and the form travels to it inside
// a QVariant, which is why the enum is declared as a metatype. Nine rows are repeated for both
// forms, and four more tell the separators apart.
Q_DECLARE_METATYPE(cli::CsvForm)

class tst_csv_export : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
};

void tst_csv_export::text_data()
{
    QTest::addColumn<CsvForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    for (const CsvForm f : {CsvForm::Programs, CsvForm::Spreadsheet}) {
        const char *name = f == CsvForm::Programs ? "programs" : "spreadsheet";
        // The apostrophe goes inside the quotes as part of the text; the text's own quotes force
        // the quoting and are doubled.
        QTest::addRow("%s, =", name) << f << "=HYPERLINK(\"http://x\")" << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        QTest::addRow("%s, +", name) << f << "+5511999" << "'+5511999";
        QTest::addRow("%s, -", name) << f << "-2+3" << "'-2+3";
        QTest::addRow("%s, @", name) << f << "@SUM(A1)" << "'@SUM(A1)";
        QTest::addRow("%s, tab", name) << f << "\t=1" << "'\t=1";
        // A carriage return needs quoting besides the apostrophe; the tab above gets the
        // apostrophe alone.
        QTest::addRow("%s, carriage return", name) << f << "\r=1" << "\"'\r=1\"";
        QTest::addRow("%s, inside only", name) << f << "a=b-c" << "a=b-c";
        QTest::addRow("%s, plain", name) << f << "Caminhão baú" << "Caminhão baú";
        QTest::addRow("%s, empty", name) << f << "" << "";
    }
    // each form quotes at its own separator only
    QTest::newRow("programs, comma") << CsvForm::Programs << "Mesa, grande" << "\"Mesa, grande\"";
    QTest::newRow("programs, semicolon") << CsvForm::Programs << "Mesa; grande" << "Mesa; grande";
    QTest::newRow("spreadsheet, semicolon") << CsvForm::Spreadsheet << "Mesa; grande" << "\"Mesa; grande\"";
    QTest::newRow("spreadsheet, comma") << CsvForm::Spreadsheet << "Mesa, grande" << "Mesa, grande";
}

void tst_csv_export::text()
{
    QFETCH(CsvForm, form);
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(cli::csvText(text, form), written);
}

QTEST_MAIN(tst_csv_export)
#include "tst_csv_export.moc"
