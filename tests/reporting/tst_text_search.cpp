// Finding a text in a report's pages: folding, occurrences on a page, next and
// previous across pages with wrapping, pages still to be produced, counts.

#include "tests/support/report_fixture.h"

#include "reporting/text_metrics.h"
#include "reporting/text_search.h"
#include "data/format_settings.h"

#include <QtTest>

using namespace reporting;

namespace {

// The 0-based page whose texts include `text` exactly.
int pageHolding(PageSource &pages, const QString &text)
{
    pages.produceAll();
    for (int p = 0; p < pages.pageCount(); ++p)
        if (pages.page(p).texts().contains(text)) return p;
    return -1;
}

} // namespace

class tst_text_search : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }

    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents and case") << "Caminhão Baú" << "caminhao bau";
        QTest::newRow("cedilla, tilde, circumflex") << "AÇÃO Ônibus Êxito" << "acao onibus exito";
        QTest::newRow("grave, acute, diaeresis") << "À Él Ïa Ñu" << "a el ia nu";
        QTest::newRow("digits and punctuation") << "R$ 1.234,56 - 01/02/2026" << "r$ 1.234,56 - 01/02/2026";
        QTest::newRow("no-break space") << QString("1\u00a0000") << "1 000";
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldForSearch(text), folded);
        QCOMPARE(foldForSearch(text).size(), text.size());
    }

    void occurrencesStandWhereTheirTextIsDrawn()
    {
        Page page;
        DrawCommand left;
        left.text = QStringLiteral("Caminhão caminhao CAMINHÃO");
        left.rect = QRectF(10, 20, 150, 5);
        left.font = reportFont(QStringLiteral("Arial"), 8);
        DrawCommand right = left;
        right.text = QStringLiteral("Veículo: caminhão");
        right.alignment = TextAlignment::Right;
        right.rect = QRectF(100, 40, 80, 5);
        page.commands = {left, right};
        const QList<QRectF> found = occurrencesOn(page, foldForSearch(QStringLiteral("caminhao")));
        QCOMPARE(found.size(), 4);
        // three in the left-aligned text, from its left edge, one after the other
        QCOMPARE(found[0].left(), 10.0);
        QVERIFY(found[1].left() > found[0].right() && found[2].left() > found[1].right());
        const double word = textWidthMm(left.font, QStringLiteral("Caminhão"));
        QVERIFY(qAbs(found[0].width() - word) < 0.01);
        // the right-aligned one ends at its box's right edge
        QVERIFY(qAbs(found[3].right() - 180) < 0.01);
        QCOMPARE(found[3].top(), 40.0);
        QVERIFY(occurrencesOn(page, foldForSearch(QStringLiteral("caminhoes"))).isEmpty());
    }

    // The title "Relação de Teste" heads every page: found on each in turn.
    void nextAndPreviousWrapAtTheEnds()
    {
        auto rep = fixture::makeListReport(400, 400);
        Report &r = *rep->report;
        r.produceAll();
        const int pages = r.pageCount();
        QVERIFY(pages >= 4);
        TextFinder finder;
        finder.reset(&r);
        finder.setText(QStringLiteral("RELACAO DE TESTE"));
        std::optional<TextFinder::Hit> hit = finder.find({}, 1, true);
        QCOMPARE(hit, (TextFinder::Hit{1, 0}));
        for (int p = 2; p < pages; ++p) {
            hit = finder.find(hit, 0, true);
            QCOMPARE(hit, (TextFinder::Hit{p, 0}));
        }
        hit = finder.find(hit, 0, true);
        QCOMPARE(hit, (TextFinder::Hit{0, 0}));  // wrapped to the first page
        hit = finder.find(hit, 0, false);
        QCOMPARE(hit, (TextFinder::Hit{pages - 1, 0}));  // and back to the last
        hit = finder.find(hit, 0, false);
        QCOMPARE(hit, (TextFinder::Hit{pages - 2, 0}));
        // counted while searching, then the rest
        while (!finder.countMore(50)) {}
        QCOMPARE(finder.total(), pages);
        QCOMPARE(finder.ordinal(*hit), pages - 1);
    }

    void severalOnOnePageThenTheNextPage()
    {
        auto rep = fixture::makeListReport(400, 400);
        Report &r = *rep->report;
        const int page = pageHolding(r, QStringLiteral("Item 250"));
        QVERIFY(page > 0);
        TextFinder finder;
        finder.reset(&r);
        finder.setText(QStringLiteral("item 25"));  // "Item 25", "Item 250" to "Item 259"
        std::optional<TextFinder::Hit> hit = finder.find({}, 0, true);
        QVERIFY(hit);
        const int first = hit->page;
        QCOMPARE(r.page(first).texts().filter(QStringLiteral("Item 25")).size(), finder.countOn(first));
        int seen = 1;
        while ((hit = finder.find(hit, 0, true)) && !(hit->page == first && hit->index == 0)) ++seen;
        QCOMPARE(seen, 11);
        while (!finder.countMore(50)) {}
        QCOMPARE(finder.total(), 11);
        // the previous one of the first is the last one
        const std::optional<TextFinder::Hit> last = finder.find(TextFinder::Hit{first, 0}, 0, false);
        QVERIFY(last);
        QCOMPARE(finder.ordinal(*last), 11);
        QCOMPARE(finder.rectsOn(last->page).size(), finder.countOn(last->page));
    }

    void notFound()
    {
        auto rep = fixture::makeListReport(400, 400);
        TextFinder finder;
        finder.reset(rep->report.get());
        finder.setText(QStringLiteral("caminhão"));
        QVERIFY(!finder.find({}, 0, true));
        QVERIFY(rep->report->isComplete());  // every page was looked at
        QVERIFY(!finder.find({}, 0, false));
        QVERIFY(finder.countMore(50));
        QCOMPARE(finder.total(), 0);
        finder.setText(QString());
        QVERIFY(!finder.find({}, 0, true));
    }

    // Only the first page is there: the search produces as far as the match and no further.
    void textOnAPageNotProducedYet()
    {
        auto rep = fixture::makeListReport(2000, 2000);
        const int page = pageHolding(*rep->report, QStringLiteral("Item 1500"));
        QVERIFY(page > 3);
        Report &r = *rep->report;
        r.setDeviceType(DeviceType::Screen);
        r.printToDevices();
        QCOMPARE(r.pageCount(), 1);
        TextFinder finder;
        finder.reset(&r);
        finder.setText(QStringLiteral("item 1500"));
        const std::optional<TextFinder::Hit> hit = finder.find({}, 0, true);
        QCOMPARE(hit, (TextFinder::Hit{page, 0}));
        QVERIFY(!r.isComplete());
        QCOMPARE(r.pageCount(), page + 1);
        QCOMPARE(finder.ordinal(*hit), 1);
        QCOMPARE(finder.total(), 0);  // not known while pages are missing
        QVERIFY(!finder.countMore(1000));
        r.produceAll();
        QVERIFY(finder.countMore(1000));
        QCOMPARE(finder.total(), 1);
    }
};

QTEST_MAIN(tst_text_search)
#include "tst_text_search.moc"
