// The page store behind a report's pages: pages kept in a temporary file and
// read back draw what was produced; the file leaves nothing behind; a folder
// where it cannot be written is a clear error.

#include "tests/support/report_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/page_compare.h"
#include "tests/support/pdf_tools.h"

#include "reporting/archive_device.h"
#include "reporting/page_store.h"
#include "reporting/pdf_device.h"
#include "reporting/report_error.h"
#include "data/format_settings.h"
#include "data/row_store.h"

#include <QtTest>

using namespace reporting;

namespace {

using test_support::comparePages;
using test_support::openFilesIn;
using test_support::TempFolder;

} // namespace

class tst_page_store : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole class, so file names must differ between tests where both files
    // matter. A temporary file left open by one test would show in the openFilesIn() counts of a
    // later one.
    QTemporaryDir m_dir;

private slots:
    void init() { data::pinBrazilianPortuguese(); }

    void everyKindOfCommandComesBack()
    {
        // QImage shares its data between copies, and copies keep the same cacheKey(). The equal
        // key checked below therefore means the store returned this very image and did not decode
        // a new one.
        QImage logo(12, 8, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        auto page = [&](int n) {
            Page p;
            p.images.push_back(logo);
            QFont font("Arial");
            font.setPointSizeF(8.5);
            // Bold on odd pages and a tick on every third make neighbouring pages differ in more
            // than their number, so a page returned in place of another is noticed.
            font.setBold(n % 2);
            font.setItalic(true);
            // The values go by position: kind, alignment, tick, line or text colour, fill, weight,
            // rectangle, text, font, image index and element name. The index is -1 where there is
            // no image; the Image command uses 0, the first entry of p.images.
            p.commands.push_back({DrawCommand::Text, TextAlignment::Right, false, 0xff102030, 0, 0,
                                  QRectF(1.5, 2.25, 40, 4), QStringLiteral("Página %1 ção").arg(n), font, -1, "svPagina"});
            p.commands.push_back({DrawCommand::Line, TextAlignment::Left, false, 0xff000000, 0, 0.75f,
                                  QRectF(0, 10, 200, 0), {}, {}, -1, "lnCabecalho"});
            p.commands.push_back({DrawCommand::Rect, TextAlignment::Left, false, 0, 0xffeeeeee, 0,
                                  QRectF(0, 11, 200, 6), {}, {}, -1, "shBarra"});
            p.commands.push_back({DrawCommand::Image, TextAlignment::Left, false, 0, 0, 0,
                                  QRectF(0, 0, 30, 20), {}, {}, 0, "imLogo"});
            p.commands.push_back({DrawCommand::CheckBox, TextAlignment::Left, n % 3 == 0, 0xff000000, 0, 0.5f,
                                  QRectF(5, 30, 3, 3), {}, {}, -1, "cbBaixado"});
            return p;
        };
        TempFolder tmp(m_dir.path());
        PageStore store;
        // Three times what memory holds, so the store cannot avoid its file.
        const int pages = 3 * PageStore::kPagesInMemory;
        for (int n = 0; n < pages; ++n) store.append(page(n));
        QCOMPARE(store.count(), pages);
        // Jumps between both ends and the memory limit, and asks for page 0 twice: reading must
        // not depend on the order of the calls or use a page up.
        for (int n : {0, pages - 1, 1, PageStore::kPagesInMemory, 0}) {
            comparePages(store.at(n), page(n), true);
            // A failed check inside comparePages() leaves only that helper and the loop goes on,
            // so the page number is printed here.
            if (QTest::currentTestFailed()) qWarning("page %d", n);
        }
        // the image is the very one produced, not a copy per page
        QCOMPARE(store.at(2).images.front().cacheKey(), logo.cacheKey());

        // the texts alone, from the file and from memory, as the pages have them
        for (int n : {0, pages - 1, 1, PageStore::kPagesInMemory}) {
            QStringList texts;
            // The view is only lent for the duration of the call, hence the copy.
            store.forEachText(n, [&](QStringView t) { texts << t.toString(); });
            QCOMPARE(texts, page(n).texts());
        }
    }

    void textsOfStoredPagesRead_data()
    {
        QTest::addColumn<bool>("allInMemory");
        QTest::newRow("page file") << false;
        QTest::newRow("every page in memory") << true;
    }
    void textsOfStoredPagesRead()
    {
        QFETCH(bool, allInMemory);
        TempFolder tmp(m_dir.path());
        auto f = fixture::makeListReport(1500, 200);
        Report &r = *f->report;
        // Has to be set before produceAll(), as it decides where the produced pages are kept.
        r.setAllPagesInMemory(allInMemory);
        r.produceAll();
        for (int i : {0, r.pageCount() / 2, r.pageCount() - 1}) {
            QStringList texts;
            r.forEachText(i, [&](QStringView t) { texts << t.toString(); });
            // Two empty lists would be equal as well, so there must be some text first.
            QVERIFY(!texts.isEmpty());
            QCOMPARE(texts, r.page(i).texts());
        }
    }

    void reportPagesReadBackDrawTheSame()
    {
        TempFolder tmp(m_dir.path());
        auto f = fixture::makeListReport(1500, 200);
        Report &r = *f->report;
        std::vector<Page> fresh;
        // Copies each page the moment it is produced, before it can have gone to the file and
        // back. The signal counts from 1 and page() from 0.
        auto capture = connect(&r, &Report::pageProduced, this,
                               [&](int number) { fresh.push_back(r.page(number - 1)); });
        r.produceAll();
        // Without this, pages announced later would be added to the copies that serve as the
        // reference.
        disconnect(capture);
        // Guards the size of the sample: with fewer pages the comparison might never touch the
        // file.
        QVERIFY(r.pageCount() > 3 * PageStore::kPagesInMemory);
        QCOMPARE(int(fresh.size()), r.pageCount());
        // backwards, then forwards: most of them come from the file
        for (int i = r.pageCount() - 1; i >= 0; --i) comparePages(r.page(i), fresh[size_t(i)], true);
        for (int i = 0; i < r.pageCount(); ++i) QCOMPARE(r.page(i).texts(), fresh[size_t(i)].texts());
        QCOMPARE(f->headerRuns, r.pageCount());  // going back produced nothing again

        // the PDF of the stored pages says what the PDF written while producing says
        const QString stored = m_dir.filePath("guardadas.pdf");
        writePdf(r, stored);
        auto again = fixture::makeListReport(1500, 200);  // its header counts from 1 again
        const QString streamed = m_dir.filePath("direto.pdf");
        writePdf(*again->report, streamed);
        const QStringList a = pdfText(stored).split('\f');
        const QStringList b = pdfText(streamed).split('\f');
        // pdftotext ends each page with a form feed, so splitting leaves one empty piece after the
        // last page.
        QCOMPARE(a.size(), int(fresh.size()) + 1);
        for (int i = 0; i < a.size(); ++i) QCOMPARE(a[i], b[i]);
    }

    void reportLargerThanTheRowWindowPrintsTheSame()
    {
        TempFolder tmp(m_dir.path());
        const int window = data::RowStore::defaultWindow();
        // The default window is shared by the whole process. It is lowered to 16 only while this
        // report and its rows are made and restored at once, so that the second report below gets
        // the usual one.
        data::RowStore::setDefaultWindow(16);
        auto f = fixture::makeListReport(1500, 200);
        data::RowStore::setDefaultWindow(window);
        const QString windowed = m_dir.filePath("janela.pdf");
        writePdf(*f->report, windowed);
        QCOMPARE(openFilesIn(m_dir.path()), 1);  // the rows' file, and no page file
        auto all = fixture::makeListReport(1500, 200);  // every row in memory
        const QString inMemory = m_dir.filePath("memoria.pdf");
        writePdf(*all->report, inMemory);
        const QStringList a = pdfText(windowed).split('\f');
        const QStringList b = pdfText(inMemory).split('\f');
        QVERIFY(a.size() > 20);
        QCOMPARE(a, b);
        // The last piece is the empty one after the final form feed, so the last real page is at
        // size - 2.
        QVERIFY(a[a.size() - 2].contains("Item 1500"));
        // Destroying the fixture releases the rows, and their file has to close with them.
        f.reset();
        QCOMPARE(openFilesIn(m_dir.path()), 0);
    }

    // A report not yet produced hands its pages to the PDF as they come and does not keep them:
    // afterwards the last page can still be read, but page 0 throws.
    void streamedPagesAreNotKept()
    {
        TempFolder tmp(m_dir.path());
        auto f = fixture::makeListReport(600, 200);
        Report &r = *f->report;
        writePdf(r, m_dir.filePath("lista.pdf"));
        QVERIFY(r.isComplete());
        QCOMPARE(openFilesIn(m_dir.path()), 0);  // no store file at all
        QVERIFY(r.page(r.pageCount() - 1).texts().contains("Total Geral"));
        QVERIFY_THROWS_EXCEPTION(ReportError, r.page(0));
        // the screen keeps its pages again
        r.resetPages();
        r.produceAll();
        QVERIFY(r.page(0).texts().contains("Item 1"));
    }

    void fileIsGoneAfterCloseAndAfterFailure()
    {
        // A folder of its own, so the entry lists and counts below see nothing from other tests.
        QTemporaryDir folder;
        TempFolder tmp(folder.path());
        auto f = fixture::makeListReport(600, 200);
        f->report->produceAll();
        // the file has no name from the start: a crash leaves nothing
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(openFilesIn(folder.path()), 1);
        f.reset();
        QCOMPARE(openFilesIn(folder.path()), 0);

        auto g = fixture::makeListReport(600, 200);
        // The error comes at item 500 of 600, when many pages exist already. It has to reach the
        // caller as it is, and the report must drop those pages and close their file.
        g->report->detail()->setBeforePrint([&] {
            if (g->rows->fieldByName("ITEM")->asString() == "Item 500") throw std::runtime_error("falhou");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, g->report->produceAll());
        QCOMPARE(g->report->pageCount(), 0);
        QCOMPARE(openFilesIn(folder.path()), 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void onlyPagesBeyondMemoryNeedTheFile()
    {
        const QString blocker = m_dir.filePath("bloqueio");
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The parent is a plain file, so this folder cannot exist and any attempt to create the
        // page file fails. The short report below passes only if it never tries.
        TempFolder tmp(blocker + "/sub");
        // a short report: produced and read back without a file
        auto f = fixture::makeListReport(200, 200);
        f->report->produceAll();
        const int pages = f->report->pageCount();
        // Checks the sample itself: more than one page, yet no more than memory holds.
        QVERIFY(pages > 1 && pages <= PageStore::kPagesInMemory);
        QVERIFY(f->report->page(0).texts().contains("Item 1"));
        QVERIFY(f->report->page(pages - 1).texts().contains("Total Geral"));

        // the page after them needs the file: the error, the pages before it kept
        PageStore store;
        auto page = [](int n) {
            Page p;
            p.commands.push_back({DrawCommand::Text, TextAlignment::Left, false, 0xff000000, 0, 0, QRectF(0, 0, 40, 4),
                                  QStringLiteral("Página %1").arg(n), QFont("Arial"), -1, "svPagina"});
            return p;
        };
        for (int n = 0; n < PageStore::kPagesInMemory; ++n) store.append(page(n));
        // The append that fails must change nothing: the count stays at the limit and the earlier
        // pages can still be read.
        QVERIFY_THROWS_EXCEPTION(ReportError, store.append(page(PageStore::kPagesInMemory)));
        QCOMPARE(store.count(), PageStore::kPagesInMemory);
        for (int n = 0; n < PageStore::kPagesInMemory; ++n) QCOMPARE(store.at(n).texts(), QStringList(QStringLiteral("Página %1").arg(n)));
    }

    void unwritableTempFolderIsAClearError()
    {
        // a folder below a plain file cannot be made, not even by root
        const QString blocker = m_dir.filePath("arquivo");
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TempFolder tmp(blocker + "/sub");
        auto f = fixture::makeListReport(600, 200);
        const QString archive = m_dir.filePath("lista.raf");
        try {
            // Writing the archive is what produces the pages, so the failing page store shows up
            // here, as an error about the temporary file and not about the archive.
            writeArchive(*f->report, archive);
            QFAIL("no error");
        } catch (const ReportError &e) {
            QVERIFY2(e.message().startsWith("Não foi possível guardar as páginas do relatório no arquivo temporário"),
                     qPrintable(e.message()));
            // The message has to name the folder, so that the user knows which place could not be
            // written.
            QVERIFY2(e.message().contains(blocker), qPrintable(e.message()));
        }
        // No partial archive may remain, and the report is back in its state before production: no
        // pages and not complete.
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(f->report->pageCount(), 0);
        QVERIFY(!f->report->isComplete());
    }
};

// The pages carry fonts and are drawn to PDF, which needs the application object that QTEST_MAIN
// creates.
QTEST_MAIN(tst_page_store)
#include "tst_page_store.moc"
