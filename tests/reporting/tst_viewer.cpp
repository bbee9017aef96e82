// The page viewer (the report's screen device): production on demand and in
// the background, navigation, zoom, scroll box, status, painting and printing.

#include "tests/support/report_fixture.h"
#include "tests/support/pdf_tools.h"

#include "reporting/archive_device.h"
#include "reporting/printer_device.h"
#include "reporting/viewer.h"
#include "data/db_error.h"
#include "data/format_settings.h"

#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace reporting;

namespace {

// Runs pdfinfo on the file and takes the value of its "Pages" line as text, so callers compare
// with "3" and not with a number.
QString pdfPages(const QString &path)
{
    return pdfInfoLine(pdfTool("pdfinfo", {path}), "Pages");
}

} // namespace

// In the tests that call setReport the fixture is a local declared before the viewer. Locals are
// destroyed in reverse order, so the report outlives the viewer that was given a bare pointer to
// it. Keep that order in new tests.
class tst_viewer : public QObject {
    Q_OBJECT
private:
    // Shows the viewer and waits until it is exposed, because background production needs a
    // visible viewer. If exposure does not come in time there is a warning and the test goes on.
    std::unique_ptr<Viewer> makeViewer()
    {
        auto v = std::make_unique<Viewer>();
        v->resize(800, 600);
        v->show();
        if (!QTest::qWaitForWindowExposed(v.get())) qWarning("window not exposed");
        return v;
    }

private slots:
    void init() { data::pinBrazilianPortuguese(); }
    // The print handler captures locals of its test by reference. Clearing it after each test,
    // failed ones included, keeps a later print from using variables that are gone.
    void cleanup() { setPrintDialogHandler({}); }

    void showsTheFirstPageThenProducesTheRestInTheBackground()
    {
        auto f = fixture::makeListReport(120, 120);
        auto v = makeViewer();
        v->setReport(f->report.get());
        // Connected after setReport and before printing, so the counts below cover what printing
        // and the production after it emit.
        QSignalSpy pages(v.get(), &Viewer::pageChange);
        QSignalSpy status(v.get(), &Viewer::statusChange);
        f->report->printToDevices();
        QCOMPARE(f->report->pageCount(), 1);
        QCOMPARE(v->absolutePageNo(), 1);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(v->statusText(), QString("Gerando página 2..."));
        QVERIFY(v->busy());
        QTRY_VERIFY(f->report->isComplete());
        QCOMPARE(v->statusText(), QString("Página 1 de 3"));
        QVERIFY(!v->busy());
        QVERIFY(status.count() >= 2);
        QCOMPARE(v->absolutePageNo(), 1);  // the background does not move the page
    }

    void hiddenViewerProducesNothingInTheBackground()
    {
        auto f = fixture::makeListReport(120, 120);
        Viewer v;
        v.resize(800, 600);
        v.setReport(f->report.get());
        f->report->printToDevices();
        // Runs the event loop for a while, so the count of 1 is more than the state right after
        // printing.
        QTest::qWait(50);
        QCOMPARE(f->report->pageCount(), 1);
        v.show();
        QTRY_VERIFY(f->report->isComplete());
        // Printing again starts over from one page although the report was complete. The viewer is
        // hidden before the event loop runs, so no background page gets in between.
        f->report->printToDevices();
        v.hide();
        QTest::qWait(50);
        QCOMPARE(f->report->pageCount(), 1);
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        QTest::newRow("next") << "next" << 1 << 2;
        QTest::newRow("next at last") << "next" << 3 << 3;
        QTest::newRow("prior") << "prior" << 3 << 2;
        QTest::newRow("prior at first") << "prior" << 1 << 1;
        QTest::newRow("first") << "first" << 3 << 1;
        QTest::newRow("last") << "last" << 1 << 3;
        QTest::newRow("goto 2") << "goto2" << 1 << 2;
        QTest::newRow("goto beyond") << "goto99" << 1 << 3;
        QTest::newRow("goto below") << "goto-5" << 3 << 1;
    }
    void navigation()
    {
        QFETCH(QString, action);
        QFETCH(int, start);
        QFETCH(int, expected);
        auto f = fixture::makeListReport(120, 120);
        auto v = makeViewer();
        v->setReport(f->report.get());
        f->report->printToDevices();
        // Pages up to the start page are produced inside this call, as no event loop runs here.
        // The spy is connected after it so that this jump is not counted.
        v->gotoPage(start);
        QCOMPARE(v->absolutePageNo(), start);
        QSignalSpy pages(v.get(), &Viewer::pageChange);
        // mid(4) drops "goto" and keeps the number with its sign: "goto99" asks for page 99 and
        // ends on 3, "goto-5" asks for -5 and ends on 1.
        if (action == "next") v->nextPage();
        else if (action == "prior") v->priorPage();
        else if (action == "first") v->firstPage();
        else if (action == "last") v->lastPage();
        else v->gotoPage(action.mid(4).toInt());
        QCOMPARE(v->absolutePageNo(), expected);
        // One signal is expected even where the page stays the same, as in "next at last", from 3
        // to 3.
        QCOMPARE(pages.count(), 1);
        QCOMPARE(v->verticalScrollBar()->value(), 0);
    }

    void lastPageProducesTheRestAtOnce()
    {
        auto f = fixture::makeListReport(300, 20);
        auto v = makeViewer();
        v->setReport(f->report.get());
        f->report->printToDevices();
        QSignalSpy status(v.get(), &Viewer::statusChange);
        v->lastPage();  // no event loop in between: produced here, not in the background
        QVERIFY(f->report->isComplete());
        QCOMPARE(v->absolutePageNo(), f->report->pageCount());
        // The one arg() call fills both places of %1. The minimum below is the page count less one
        // because page 1 was produced before the spy was connected.
        QCOMPARE(v->statusText(), QStringLiteral("Página %1 de %1").arg(f->report->pageCount()));
        // progress was reported page by page
        QVERIFY(status.count() >= f->report->pageCount() - 1);
    }

    void zoomSettings()
    {
        auto f = fixture::makeListReport(10, 10);
        auto v = makeViewer();
        v->setReport(f->report.get());
        f->report->printToDevices();
        QCOMPARE(v->zoomSetting(), Viewer::ZoomSetting::PageWidth);
        QCOMPARE(v->zoomPercentage(), 100);
        QScrollArea *box = v->scrollBox();
        QWidget *canvas = box->widget();
        // page width: the page and its margins fill the width, no horizontal scrolling
        QVERIFY(std::abs(canvas->width() - box->viewport()->width()) <= 2);
        QCOMPARE(v->horizontalScrollBar()->maximum(), 0);
        QVERIFY(v->verticalRange() > v->clientHeight());
        // verticalRange is the height of the whole content, so the bar's maximum is what remains
        // after the part in view.
        QCOMPARE(v->verticalRange() - v->clientHeight(), v->verticalScrollBar()->maximum());

        v->setZoomSetting(Viewer::ZoomSetting::WholePage);
        QVERIFY(canvas->width() <= box->viewport()->width());
        QVERIFY(canvas->height() <= box->viewport()->height());
        QCOMPARE(v->verticalScrollBar()->maximum(), 0);

        const double dpmm = v->logicalDpiX() / 25.4;
        // Setting a percentage also leaves the whole-page mode. The value is held between 25 and
        // 250: 10 becomes 25 here and 400 becomes 250 below.
        v->setZoomPercentage(10);
        QCOMPARE(v->zoomSetting(), Viewer::ZoomSetting::Percentage);
        QCOMPARE(v->zoomPercentage(), 25);
        QCOMPARE(v->pixelsPerMm(), dpmm * 0.25);
        // The page width of 210 mm scales with the zoom; the 60 pixels of margin, 30 on either
        // side, do not. At 96 dpi: 210 / 25.4 * 96 * 0.25 = 198.4, plus 60, rounds to 258.
        QCOMPARE(canvas->width(), qRound(210 * dpmm * 0.25 + 60));
        v->setZoomPercentage(400);
        QCOMPARE(v->zoomPercentage(), 250);
        v->setZoomPercentage(150);
        QCOMPARE(v->pixelsPerMm(), dpmm * 1.5);
        QVERIFY(v->horizontalScrollBar()->maximum() > 0);
        QVERIFY(v->horizontalScrollBar()->singleStep() > 0);
        QVERIFY(v->verticalScrollBar()->singleStep() > 0);
    }

    void paintsThePageOnADarkSurround()
    {
        auto f = fixture::makeListReport(10, 10);
        auto v = makeViewer();
        v->setReport(f->report.get());
        f->report->printToDevices();
        v->setZoomPercentage(100);
        const QImage shot = v->scrollBox()->widget()->grab().toImage();
        const QRgb dark = v->palette().color(QPalette::Dark).rgb();
        QCOMPARE(shot.pixel(10, 10), dark);
        // Column 29 is the last one of the 30-pixel margin, so this point also fixes where the
        // page begins.
        QCOMPARE(shot.pixel(29, 100), dark);
        QCOMPARE(shot.pixel(31 + 2, 31 + 2), v->palette().color(QPalette::Base).rgb());
        // the grey bar of the first category is drawn: 238, 238, 238 at about 6.35 + 2 mm, 26.35 + 4 mm
        const double s = v->pixelsPerMm();
        // A place on the page becomes a canvas pixel as 30 + mm * s. At 96 dpi and 100 % s is
        // about 3.78, so (15, 27.5) mm is pixel (87, 134).
        QCOMPARE(shot.pixel(qRound(30 + 15 * s), qRound(30 + 27.5 * s)), qRgb(238, 238, 238));
        // some text darkens the title line at the right
        bool ink = false;
        // Scans 150 to 203 mm across and 7 to 13 mm down and stops at the first pixel with a
        // lightness under 100. Looking for some ink, not for exact pixels, keeps the check
        // independent of how the font is rendered.
        for (int x = qRound(30 + 150 * s); x < qRound(30 + 203 * s) && !ink; ++x)
            for (int y = qRound(30 + 7 * s); y < qRound(30 + 13 * s) && !ink; ++y)
                ink = shot.pixelColor(x, y).lightness() < 100;
        QVERIFY(ink);
    }

    void printDuringProductionWaitsForItAndRestoresTheDevice()
    {
        auto f = fixture::makeListReport(120, 120);
        auto v = makeViewer();
        v->setReport(f->report.get());
        QTemporaryDir dir;
        const QString path = dir.filePath("impresso.pdf");
        int dialogs = 0;
        DeviceType deviceDuringPrint = DeviceType::Screen;
        // Stands in for the print dialog: it sends the output to a PDF file and returns true, as
        // accepting the dialog would.
        setPrintDialogHandler([&](QPrinter &printer, int minPage, int maxPage) {
            ++dialogs;
            deviceDuringPrint = f->report->deviceType();
            // QCOMPARE leaves its function with a bare return on failure, which a lambda returning
            // bool cannot have. The inner lambda returns void, so a mismatch is recorded and the
            // handler still carries on.
            [&] { QCOMPARE(minPage, 1); QCOMPARE(maxPage, 3); }();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        f->report->printToDevices();
        QVERIFY(!f->report->isComplete());  // still producing in the background
        v->print();  // produces the rest first, then asks
        QCOMPARE(dialogs, 1);
        QVERIFY(!v->busy());
        QCOMPARE(deviceDuringPrint, DeviceType::Printer);
        QCOMPARE(f->report->deviceType(), DeviceType::Screen);
        QCOMPARE(pdfPages(path), QString("3"));
        QCOMPARE(f->reportRuns, 1);  // printed from the produced pages
    }

    void backgroundFailureIsReported()
    {
        auto f = fixture::makeListReport(120, 120);
        // Item 110 comes after the first page, so printToDevices returns normally and the error
        // arises later, in the background, where no caller could catch it. The signal carries it
        // instead.
        f->report->detail()->setBeforePrint([&] {
            if (f->rows->fieldByName("ITEM")->asString() == "Item 110") throw data::DbError("ORA-00001: falha");
        });
        auto v = makeViewer();
        v->setReport(f->report.get());
        QSignalSpy failed(v.get(), &Viewer::productionFailed);
        f->report->printToDevices();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QString("ORA-00001: falha"));
        // The failure also drops the pages that were already there, which takes the viewer back to
        // page number 0 and an empty status.
        QCOMPARE(f->report->pageCount(), 0);
        QCOMPARE(v->absolutePageNo(), 0);
        QCOMPARE(v->statusText(), QString());
        QVERIFY(!v->busy());
    }

    void showsAnArchive()
    {
        auto f = fixture::makeListReport(120, 120);
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        writeArchive(*f->report, path);
        auto v = makeViewer();
        // Neither setReport nor printToDevices is needed: the archive holds finished pages, so the
        // total is known from the start.
        v->openArchive(path);
        QCOMPARE(v->absolutePageNo(), 1);
        QCOMPARE(v->statusText(), QString("Página 1 de 3"));
        v->lastPage();
        QCOMPARE(v->absolutePageNo(), 3);
        // page() counts from 0, so 2 is the page the viewer numbers 3.
        QCOMPARE(v->pageSource()->page(2).textsOf("dcTotal"), QStringList({"7.260,00"}));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(tst_viewer)
#include "tst_viewer.moc"
