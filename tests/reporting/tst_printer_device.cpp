// The printer device: the print dialog's choices (page range, copies, print
// to a PDF file) applied to the produced pages, read back with poppler.

#include "tests/support/report_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/error_of.h"

#include "reporting/printer_device.h"
#include "reporting/report_error.h"
#include "data/format_settings.h"

#include <QPrinter>
#include <QtTest>

using namespace reporting;
using test_support::errorOf;

namespace {

// Drives the printer path without a real printer: a handler set with setPrintDialogHandler stands
// in for the print dialog, points the QPrinter at a PDF file and answers true to print or false to
// cancel. print() and printSource() call that handler before producing, and the finished file is
// read back with poppler. Two tests skip the dialog and call setupPrinter and then printPages
// themselves. The handler is global state, so cleanup clears it after each test.
QString infoLine(const QString &path, const QString &key)
{
    return pdfInfoLine(pdfTool("pdfinfo", {path}), key);
}

} // namespace

class tst_printer_device : public QObject {
    Q_OBJECT
private slots:
    void init() { data::pinBrazilianPortuguese(); }
    // The handlers capture locals of the test by reference. Left installed, one would refer to
    // objects that are gone once the test returns; cleanup also runs after a failed test.
    void cleanup() { setPrintDialogHandler({}); }

    // A "from" of 0 leaves the range alone. The expected count is the pages inside the range times
    // the copies, and firstItem is the first row of the first printed page: pages 1 to 3 start at
    // items 1, 49 and 99.
    void dialogChoices_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("firstItem");
        QTest::newRow("all") << 0 << 0 << 1 << 3 << "Item 1 ";
        QTest::newRow("range 2-3") << 2 << 3 << 1 << 2 << "Item 49";
        QTest::newRow("single page") << 3 << 3 << 1 << 1 << "Item 99";
        // The report ends at page 3, so 2 to 40 prints pages 2 and 3.
        QTest::newRow("range past the end") << 2 << 40 << 1 << 2 << "Item 49";
        QTest::newRow("two copies") << 0 << 0 << 2 << 6 << "Item 1 ";
        QTest::newRow("copies of a range") << 1 << 1 << 3 << 3 << "Item 1 ";
    }
    void dialogChoices()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(int, pages);
        QFETCH(QString, firstItem);
        auto f = fixture::makeListReport(120, 120);
        QTemporaryDir dir;
        const QString path = dir.filePath("impressora.pdf");
        int asked = 0;
        QString docName;
        setPrintDialogHandler([&](QPrinter &printer, int minPage, int maxPage) {
            ++asked;
            docName = printer.docName();
            // On failure the QtTest macros do a plain return, which does not compile in a lambda
            // returning bool, so they sit in a void lambda of their own. A failure is recorded but
            // the handler goes on.
            [&] {
                QCOMPARE(minPage, 1);
                QCOMPARE(maxPage, 9999);  // the total is not known before producing
                QVERIFY(printer.fullPage());
            }();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            printer.setCopyCount(copies);
            return true;
        });
        f->report->setDeviceType(DeviceType::Printer);
        f->report->print();
        QCOMPARE(asked, 1);
        QCOMPARE(docName, QString("Report"));
        QCOMPARE(infoLine(path, "Pages"), QString::number(pages));
        QCOMPARE(infoLine(path, "Page size"), QString("595 x 842 pts (A4)"));
        const QString text = pdfText(path);
        QVERIFY2(text.split('\f').first().contains(firstItem), qPrintable(text.left(300)));
        // The footer line stands once on each page, so this also counts the pages that the extra
        // copies add.
        QCOMPARE(text.count("LUMORA Software"), pages);
    }

    void cancelPrintsNothing()
    {
        auto f = fixture::makeListReport(10, 10);
        QTemporaryDir dir;
        const QString path = dir.filePath("nada.pdf");
        // The output is set up before the refusal, so a print that ignored the false would leave a
        // file at this path.
        setPrintDialogHandler([&](QPrinter &printer, int, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return false;
        });
        QVERIFY(!printSource(*f->report, QString(), true));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(f->reportRuns, 0);  // nothing produced either
    }

    void withoutDialogAndLandscape()
    {
        auto f = fixture::makeListReport(10, 10);
        // The orientation has to be set before produceAll, which lays out the pages; setupPrinter
        // then takes it over from the report.
        f->report->pageSetup().orientation = QPageLayout::Landscape;
        f->report->produceAll();
        QTemporaryDir dir;
        const QString path = dir.filePath("paisagem.pdf");
        QPrinter printer(QPrinter::HighResolution);
        setupPrinter(printer, *f->report, QString());
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printPages(*f->report, printer);
        QCOMPARE(infoLine(path, "Page size"), QString("842 x 595 pts (A4)"));
        QVERIFY(pdfTool("pdftotext", {path, "-"}).contains("Item 10"));
    }

    // Both cases expect the directory to look as it did before the failed print.
    void failureMidwayLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");  // empty: no file yet
        QTest::newRow("new file") << QByteArray();
        QTest::newRow("existing file") << QByteArray("relatório anterior");
    }

    void failureMidwayLeavesTheFileAsItWas()
    {
        QFETCH(QByteArray, before);
        auto f = fixture::makeListReport(120, 120);  // three pages
        int lines = 0;
        // The data lost while the second page is produced.
        f->report->detail()->setBeforePrint([&] {
            if (++lines == 70) throw ReportError("ORA-01116: o arquivo do esquema ATRIO_FIS não existe mais");
        });
        QTemporaryDir dir;
        const QString path = dir.filePath("relatorio.pdf");
        if (!before.isEmpty()) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        setPrintDialogHandler([&](QPrinter &printer, int, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        // The text of the handler's error has to reach the caller unchanged.
        QCOMPARE(errorOf<ReportError>([&] { printSource(*f->report, QString(), true); }),
                 QString("ORA-01116: o arquivo do esquema ATRIO_FIS não existe mais"));
        // Hidden files are listed too, so a temporary file left behind under a dot name would show
        // up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before.isEmpty() ? QStringList() : QStringList{"relatorio.pdf"});
        if (!before.isEmpty()) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), before);
        }
        // Once the data is back, the same print writes the whole file.
        lines = -1000;
        // The handler is still installed and names the same path. Counting on from -1000, the 120
        // rows stay far below 70, so nothing throws this time.
        QVERIFY(printSource(*f->report, QString(), true));
        QCOMPARE(infoLine(path, "Pages"), QString("3"));
    }

    void printerThatCannotStartIsAClearError()
    {
        auto f = fixture::makeListReport(3, 3);
        QPrinter printer(QPrinter::HighResolution);
        setupPrinter(printer, *f->report, QString());
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot open its output file.
        printer.setOutputFileName("/nao/existe/pasta/x.pdf");
        QCOMPARE(errorOf<ReportError>([&] { printPages(*f->report, printer); }),
                 QString("Não foi possível iniciar a impressão."));
    }
};

QTEST_MAIN(tst_printer_device)
#include "tst_printer_device.moc"
