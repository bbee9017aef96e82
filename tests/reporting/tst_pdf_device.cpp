// The PDF file device: pages written with QPdfWriter and read back with the
// poppler tools (text, page size, page count, embedded fonts).

#include "tests/support/report_fixture.h"
#include "tests/support/pdf_tools.h"

#include "reporting/pdf_device.h"
#include "data/format_settings.h"

#include <QtTest>

using namespace reporting;

// Prints the fixture's list report to PDF through the file device or writePdf and reads the result
// back with poppler, so the checks see what a PDF reader would. A data-driven test covers page
// size, text order and font embedding in both orientations, another covers a report without rows,
// and the last an exception thrown halfway. The init slot runs before each test and pins the
// locale that the expected texts rely on.
class tst_pdf_device : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run, so the tests that write here need different file names.
    QTemporaryDir m_dir;

private slots:
    void init() { data::pinBrazilianPortuguese(); }

    void writesPagesTextAndPaper_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("pageSize");
        QTest::addColumn<int>("pages");
        // Qt writes the media box in whole points
        QTest::newRow("portrait") << false << "595 x 842 pts (A4)" << 3;
        // Landscape leaves a body of 210 - 26.35 - 20.202 = 163.448 mm: 31 rows under the 8 mm
        // group header, then 32, 32 and the last 25.
        QTest::newRow("landscape") << true << "842 x 595 pts (A4)" << 4;
    }
    void writesPagesTextAndPaper()
    {
        QFETCH(bool, landscape);
        QFETCH(QString, pageSize);
        QFETCH(int, pages);
        auto f = fixture::makeListReport(120, 120);
        Report &r = *f->report;
        if (landscape) r.pageSetup().orientation = QPageLayout::Landscape;
        const QString path = m_dir.filePath(QStringLiteral("lista-%1.pdf").arg(landscape));
        r.setDeviceType(DeviceType::PdfFile);
        r.setOutputFileName(path);
        r.print();
        QVERIFY(QFile::exists(path));
        QCOMPARE(r.pageCount(), pages);

        const QString info = pdfTool("pdfinfo", {path});
        QCOMPARE(pdfInfoLine(info, "Pages"), QString::number(pages));
        QCOMPARE(pdfInfoLine(info, "Page size"), pageSize);
        QCOMPARE(pdfInfoLine(info, "Title"), QString("Report"));

        const QString text = pdfText(path);
        QVERIFY2(text.contains("Relação de Teste"), qPrintable(text.left(400)));
        QVERIFY(text.contains("Cabeçalho 1"));
        QVERIFY(text.contains(QStringLiteral("Cabeçalho %1").arg(pages)));
        // The trailing blank keeps "Item 10" or "Item 100" from matching.
        QVERIFY(text.contains("Item 1 "));
        QVERIFY(text.contains("Item 120"));
        // Row n carries the value n, so the total is 120 * 121 / 2 = 7260.
        QVERIFY(text.contains("7.260,00"));
        QCOMPARE(text.count("LUMORA Software"), pages);
        // one page of text per page, in order
        const QStringList perPage = text.split('\f', Qt::SkipEmptyParts);
        QVERIFY(perPage.first().contains("Item 1 "));
        QVERIFY(perPage[pages - 1].contains("Total Geral"));
        // a right-aligned value keeps to the right of its row in the layout text
        const QString row = text.split('\n').filter(QRegularExpression("Item 7\\s")).value(0);
        QVERIFY2(row.indexOf("7,00") > row.indexOf("Item 7") + 30, qPrintable(row));

        const QString fonts = pdfTool("pdffonts", {path});
        QVERIFY2(fonts.contains("LiberationSans"), qPrintable(fonts));
        // pdffonts prints a heading and a dashed line before the fonts.
        for (const QString &line : fonts.split('\n').mid(2, -1))
            if (!line.trimmed().isEmpty()) QVERIFY2(line.contains(" yes "), qPrintable(line));  // embedded
    }

    void emptyReportIsOneBlankPage()
    {
        auto f = fixture::makeListReport(0, 1);
        const QString path = m_dir.filePath("vazio.pdf");
        writePdf(*f->report, path);
        QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {path}), "Pages"), QString("1"));
        QCOMPARE(pdfTool("pdftotext", {path, "-"}).trimmed(), QString());
    }

    void failureLeavesNoHalfWrittenFile()
    {
        auto f = fixture::makeListReport(120, 120);
        QTemporaryDir dir;
        const QString path = dir.filePath("antigo.pdf");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("antigo");
        }
        f->report->detail()->setBeforePrint([&] {
            // Item 100 lies on page 3, after 48 + 50 rows, so two pages are already produced when
            // this throws.
            if (f->rows->fieldByName("ITEM")->asString() == "Item 100") throw std::runtime_error("falhou");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writePdf(*f->report, path));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("antigo"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"antigo.pdf"}));
    }
};

QTEST_MAIN(tst_pdf_device)
#include "tst_pdf_device.moc"
