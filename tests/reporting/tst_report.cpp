// The banded report engine: pages, groups, totals, page header and footer,
// sub-reports, page breaking (what keeps together, headers repeated on
// continued pages) and on-demand production, read from the pages' display
// lists.

#include "tests/support/report_fixture.h"
#include "tests/support/error_of.h"

#include "reporting/sub_report.h"
#include "reporting/text_metrics.h"
#include "data/db_error.h"
#include "data/format_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <stdexcept>

using namespace reporting;
using test_support::errorOf;

namespace {

// Builds small reports in memory, has the engine produce them and compares the display list of
// each page: which texts it holds, in what order and at what position in millimetres. Many tests
// start from makeListReport(rows, rows per group), whose bands explain the expected positions:
// page header 20, group header 8, row 5, group footer 7. The others assemble a Report by hand over
// makeRows. Nothing is on a page until produceAll, produceNextPage or printToDevices has run, so
// groups, handlers and page setup come first.
constexpr double kTop = 6.35;            // top margin
constexpr double kBodyTop = 6.35 + 20;   // below the 20 mm page header
// A4 height less the fixture's bottom margin of 16.002 and its page footer of 4.2, which is
// 276.798. The body between kBodyTop and this line is 250.448 mm high, and the row counts per page
// below follow from that.
constexpr double kFooterTop = 297 - 16.002 - 4.2;

// Returns the top of the first item whose whole text matches, in drawing order, so a repeated text
// such as "Subtotal" gives the first group's footer.
double topOf(const Page &page, const QString &text)
{
    for (const TextItem &t : page.textItems())
        if (t.text == text) return t.rect.top();
    // No expected position is negative, so a missing text fails the comparison.
    return -1;
}

// Covers the pages produced so far, in page order; a report still in production gives a partial
// list.
QStringList allTextsOf(const Report &r, const QString &name)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i) out += r.page(i).textsOf(name);
    return out;
}

} // namespace

class tst_report : public QObject {
    Q_OBJECT
private slots:
    void init() { data::pinBrazilianPortuguese(); }

    // Without rows the report still counts as complete with one page, but that page has no page
    // header either and its handler does not run.
    void emptyRowsGiveOneBlankPage()
    {
        auto f = fixture::makeListReport(0, 1);
        f->report->printToDevices();
        QCOMPARE(f->report->pageCount(), 1);
        QVERIFY(f->report->isComplete());
        QVERIFY(f->report->page(0).isBlank());
        QCOMPARE(f->headerRuns, 0);
        QCOMPARE(f->report->pageSizeMm(), QSizeF(210, 297));
    }

    void groupsTotalsAndSummaryOnOnePage()
    {
        auto f = fixture::makeListReport(5, 2);  // Cat 1: 1,2  Cat 2: 3,4  Cat 3: 5
        Report &r = *f->report;
        r.produceAll();
        QCOMPARE(r.pageCount(), 1);
        const Page &p = r.page(0);
        QCOMPARE(p.textsOf("dbCategoria"), QStringList({"Cat 1", "Cat 2", "Cat 3"}));
        QCOMPARE(p.textsOf("dcQuantidade"), QStringList({"2", "2", "1"}));
        // The value of each row is its number: 1 + 2 = 3, 3 + 4 = 7 and 5, together 15.
        QCOMPARE(p.textsOf("dcSubtotal"), QStringList({"3,00", "7,00", "5,00"}));
        QCOMPARE(p.textsOf("dcTotal"), QStringList({"15,00"}));
        QCOMPARE(p.textsOf("dcQuantidadeGeral"), QStringList({"5"}));
        QCOMPARE(p.textsOf("lbInfo"), QStringList({"Cabeçalho 1"}));
        QCOMPARE(p.textsOf("svPagina"), QStringList({"1"}));
        QCOMPARE(f->reportRuns, 1);

        // drawing order follows the rows: header, rows, footer, next header...
        const QStringList body = p.texts().mid(p.texts().indexOf("Categoria:"));
        const QStringList expected{"Categoria:", "Cat 1", "Item 1", "1,00", "Item 2", "2,00", "Subtotal", "2", "3,00",
                                   "Categoria:", "Cat 2", "Item 3", "3,00", "Item 4", "4,00", "Subtotal", "2", "7,00",
                                   "Categoria:", "Cat 3", "Item 5", "5,00", "Subtotal", "1", "5,00",
                                   "Total Geral", "5", "15,00"};
        // The body begins at the first "Categoria:". Cutting to the expected length leaves out
        // whatever the page draws after the grand total.
        QCOMPARE(body.mid(0, expected.size()), expected);

        // bands stack from the body's top: header 8, two rows of 5, footer 7
        QCOMPARE(topOf(p, "Cat 1"), kBodyTop + 2);
        QCOMPARE(topOf(p, "Item 1"), kBodyTop + 8);
        QCOMPARE(topOf(p, "Item 2"), kBodyTop + 13);
        // The footer follows 8 + 5 + 5 = 18 mm of header and rows, and its texts sit 1 mm down
        // inside it. The next group starts after its 7 mm, at 25, where the category text sits 2
        // mm down.
        QCOMPARE(topOf(p, "Subtotal"), kBodyTop + 18 + 1);
        QCOMPARE(topOf(p, "Cat 2"), kBodyTop + 25 + 2);
        // the page footer stands at the bottom of the page
        QCOMPARE(topOf(p, "LUMORA Software"), kFooterTop + 0.5);
        // the grey bar has the exact colour and no outline
        const auto bars = p.commandsOf("shBarra");
        QCOMPARE(bars.size(), 3);
        QCOMPARE(QColor::fromRgba(bars[0]->fill), QColor(238, 238, 238));
        QCOMPARE(qAlpha(bars[0]->color), 0);
    }

    void pageBreaksKeepEveryRowOnceWithHeaderAndFooterOnEachPage()
    {
        // body room 250.448 mm: page 1 = group header 8 + 48 rows, page 2 = 50
        // rows, page 3 = 22 rows, the group footer and the summary
        auto f = fixture::makeListReport(120, 120);
        Report &r = *f->report;
        r.produceAll();
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(f->headerRuns, 3);
        QStringList items;
        // Page 1 has 250.448 - 8 = 242.448 mm for rows, enough for 48 of 5 mm; page 2 has no group
        // header and takes 50; 120 - 98 leaves 22.
        const int expectedRows[] = {48, 50, 22};
        for (int i = 0; i < 3; ++i) {
            const Page &p = r.page(i);
            QCOMPARE(p.textsOf("dbItem").size(), expectedRows[i]);
            items += p.textsOf("dbItem");
            QCOMPARE(p.textsOf("lbTitulo"), QStringList({"Relação de Teste"}));
            QCOMPARE(p.textsOf("lbInfo"), QStringList({QStringLiteral("Cabeçalho %1").arg(i + 1)}));
            QCOMPARE(p.textsOf("svPagina"), QStringList({QString::number(i + 1)}));
            QCOMPARE(topOf(p, "LUMORA Software"), kFooterTop + 0.5);
            // nothing of the body runs into the footer
            for (const TextItem &t : p.textItems())
                if (t.name == "dbItem") QVERIFY2(t.rect.bottom() <= kFooterTop + 1e-6, qPrintable(t.text));
        }
        // Comparing the joined list item by item catches a row lost at a page break, printed twice
        // or out of order.
        for (int i = 0; i < 120; ++i) QCOMPARE(items[i], QStringLiteral("Item %1").arg(i + 1));
        // The group header is not repeated by default, so the first row of a continued page starts
        // right at the top of the body.
        QCOMPARE(topOf(r.page(1), "Item 49"), kBodyTop);
        QCOMPARE(allTextsOf(r, "dcTotal"), QStringList({"7.260,00"}));
        QVERIFY(r.page(2).textsOf("dcTotal").size() == 1);
        QCOMPARE(allTextsOf(r, "dbCategoria"), QStringList({"Cat 1"}));
    }

    // Printing to the screen device stops after page 1, and later pages come one at a time from
    // produceNextPage or together from produceAll. Both continue the same production, so pages
    // already made are not made again.
    void productionIsOnDemand()
    {
        auto f = fixture::makeListReport(120, 120);
        Report &r = *f->report;
        // The spy has to exist before printToDevices, or the signal for page 1 would be missed.
        QSignalSpy produced(&r, &Report::pageProduced);
        r.printToDevices();  // screen device: the first page only
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(!r.isComplete());
        QCOMPARE(f->headerRuns, 1);
        QVERIFY(r.produceNextPage());
        QCOMPARE(r.pageCount(), 2);
        r.produceAll();
        QCOMPARE(r.pageCount(), 3);
        QVERIFY(r.isComplete());
        QVERIFY(!r.produceNextPage());
        // The refused produceNextPage above must not emit a signal, so the count stays at one per
        // page.
        QCOMPARE(produced.count(), 3);
        QCOMPARE(produced.last().at(0).toInt(), 3);

        // a new production starts from scratch and runs the handlers again
        r.printToDevices();
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(f->reportRuns, 2);
        // The fixture's header count runs on across productions: three pages before, so the new
        // page 1 shows 4.
        QCOMPARE(r.page(0).textsOf("lbInfo"), QStringList({"Cabeçalho 4"}));
    }

    // A break is known only from the row that follows it, yet the footer has to show fields of the
    // row before. The first footer prints "Item 2" although item 3 caused the break, and the
    // summary prints the last row after the data has ended.
    void groupFooterShowsTheGroupsLastRow()
    {
        auto f = fixture::makeListReport(5, 2);
        Report &r = *f->report;
        Group *g = r.groups().first();
        g->footer()->add<DBText>("dbUltimo", "ITEM")->setGeometry(70, 1, 30, 5);
        r.summary()->add<DBText>("dbUltimoGeral", "ITEM")->setGeometry(70, 1, 30, 5);
        r.produceAll();
        QCOMPARE(r.page(0).textsOf("dbUltimo"), QStringList({"Item 2", "Item 4", "Item 5"}));
        QCOMPARE(r.page(0).textsOf("dbUltimoGeral"), QStringList({"Item 5"}));
    }

    // B stays "2" from the third row to the fourth while A goes from x to y. The outer break has
    // to close the inner group as well: without that, the inner sum would run on to 3 + 4 = 7
    // instead of giving 3 and 4.
    void nestedGroupsBreakInnerWithOuter()
    {
        auto rows = fixture::makeRows({{"A", data::ftString, 5}, {"B", data::ftString, 5}, {"V", data::ftFloat}},
                                      {{"x", "1", 1.0}, {"x", "1", 2.0}, {"x", "2", 3.0}, {"y", "2", 4.0}});
        Report r;
        r.setDataPipeline(rows.get());
        Group *ga = r.addGroup("grA", "A");
        Group *gb = r.addGroup("grB", "B");
        ga->header()->setHeight(5);
        ga->header()->add<DBText>("hA", "A")->setGeometry(0, 0, 20, 5);
        gb->header()->setHeight(5);
        gb->header()->add<DBText>("hB", "B")->setGeometry(0, 0, 20, 5);
        r.detail()->setHeight(5);
        r.detail()->add<DBText>("dV", "V")->setGeometry(0, 0, 20, 5);
        gb->footer()->setHeight(5);
        auto *sb = gb->footer()->add<DBCalc>("fB", "V");
        // Ties the calculation to its group, so it starts from zero at each break of that group.
        // The inner sums are 1 + 2 = 3, 3 and 4; the outer ones are 6 and 4.
        sb->setResetGroup(gb);
        sb->setGeometry(0, 0, 20, 5);
        ga->footer()->setHeight(5);
        auto *sa = ga->footer()->add<DBCalc>("fA", "V");
        sa->setResetGroup(ga);
        sa->setGeometry(0, 0, 20, 5);
        r.produceAll();
        QCOMPARE(r.pageCount(), 1);
        // Footers close from the inside out: at the end of x the inner 3 comes before the outer 6.
        // The headers open in the opposite order, A before B.
        QCOMPARE(r.page(0).texts(), QStringList({"x", "1", "1", "2", "3", "2", "3", "3", "6",
                                                 "y", "2", "4", "4", "4"}));
        QCOMPARE(r.page(0).textsOf("fB"), QStringList({"3", "3", "4"}));
        QCOMPARE(r.page(0).textsOf("fA"), QStringList({"6", "4"}));
    }

    // Three groups give exactly three pages, so the first group does not push out an empty page
    // ahead of itself. The total stays on the last group's page, as the summary is not a new
    // group.
    void groupWithNewPageStartsEachBreakOnAFreshPage()
    {
        auto f = fixture::makeListReport(5, 2);
        f->report->groups().first()->setNewPage(true);
        f->report->produceAll();
        QCOMPARE(f->report->pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f->report->page(i).textsOf("dbCategoria"), QStringList({QStringLiteral("Cat %1").arg(i + 1)}));
            QCOMPARE(topOf(f->report->page(i), QStringLiteral("Cat %1").arg(i + 1)), kBodyTop + 2);
        }
        QCOMPARE(f->report->page(2).textsOf("dcTotal"), QStringList({"15,00"}));
    }

    // The sub-report's designed height of 5 mm counts for nothing: the band is 12 - 5 = 7 mm plus
    // whatever the sub-report prints. Hidden, or without rows, it adds nothing and the parent
    // lines follow one another every 7 mm.
    void subReportGrowsItsBandAndTakesNoSpaceWithoutRows_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible") << true;
        QTest::newRow("hidden") << false;
    }
    void subReportGrowsItsBandAndTakesNoSpaceWithoutRows()
    {
        QFETCH(bool, visible);
        auto parents = fixture::makeRows({{"ID", data::ftInteger}, {"NOME", data::ftString, 20}},
                                         {{1, "Bem 1"}, {2, "Bem 2"}, {3, "Bem 3"}});
        const QList<QVariantList> allChildren{{1, "A1", 10.0}, {1, "A2", 20.0}, {3, "A3", 5.0}};
        const QVector<data::FieldDef> childDefs{{"PAI", data::ftInteger}, {"CODIGO", data::ftString, 10},
                                                {"VALOR", data::ftFloat}};
        // Declared before the report, so it is destroyed after the report that points to it.
        data::DataSet children;

        Report r;
        r.setDataPipeline(parents.get());
        Band *d = r.detail();
        d->setHeight(12);
        d->add<DBText>("dbNome", "NOME")->setGeometry(0, 0, 50, 5);
        auto *sub = d->add<SubReport>("SubRepAgregado");
        sub->setGeometry(7.4, 5, 150, 5);
        sub->setDataPipeline(&children);
        sub->setVisible(visible);
        d->add<Label>("lbFim", "fim")->setGeometry(0, 10, 20, 2);
        int detailRuns = 0;
        // The handler runs before the band is laid out, which is what lets it change the
        // sub-report's rows for the parent row at hand. The order inside is close, set the fields,
        // append the matching rows, open. The later check for 3 runs makes sure that laying out a
        // growing band does not call it twice for one row.
        d->setBeforePrint([&] {
            ++detailRuns;
            // reopen the sub-report's rows for the current parent row
            children.close();
            children.setFieldDefs(childDefs);
            const int id = int(parents->fieldByName("ID")->asInteger());
            for (const QVariantList &c : allChildren)
                if (c[0].toInt() == id) children.appendRow(QVector<QVariant>(c.begin(), c.end()));
            children.open();
        });
        sub->title()->setHeight(4);
        sub->title()->add<Label>("lbAgregados", "Agregados")->setGeometry(0, 0, 30, 4);
        sub->detail()->setHeight(3);
        sub->detail()->add<DBText>("dbCodigo", "CODIGO")->setGeometry(2, 0, 20, 3);
        sub->summary()->setHeight(4);
        auto *total = sub->summary()->add<DBCalc>("dcAgregado", "VALOR");
        total->setGeometry(30, 0, 20, 4);
        total->setDisplayFormat("#,0.00;-#,0.00");

        r.produceAll();
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(detailRuns, 3);
        const Page &p = r.page(0);
        // This report has no page header, so its body starts at the top margin.
        const double y0 = kTop;
        if (!visible) {
            QVERIFY(p.textsOf("lbAgregados").isEmpty());
            QCOMPARE(topOf(p, "Bem 2"), y0 + 7);
            QCOMPARE(topOf(p, "Bem 3"), y0 + 14);
            return;
        }
        // Two titles for three parents: "Bem 2" has no children, so not even the title and summary
        // of its sub-report are printed.
        QCOMPARE(p.textsOf("lbAgregados").size(), 2);
        QCOMPARE(p.textsOf("dbCodigo"), QStringList({"A1", "A2", "A3"}));
        QCOMPARE(p.textsOf("dcAgregado"), QStringList({"30,00", "5,00"}));
        QCOMPARE(topOf(p, "Bem 1"), y0);
        QCOMPARE(topOf(p, "A1"), y0 + 5 + 4);
        // The sub-report starts 5 mm down: a title of 4 puts A1 at 9, a row of 3 puts A2 at 12 and
        // the summary at 15.
        QCOMPARE(topOf(p, "A2"), y0 + 12);
        QCOMPARE(topOf(p, "30,00"), y0 + 15);
        QCOMPARE(topOf(p, "Bem 2"), y0 + 21);   // 12 - 5 + 4 + 2 * 3 + 4
        QCOMPARE(topOf(p, "Bem 3"), y0 + 28);   // no rows: 12 - 5
        QCOMPARE(topOf(p, "A3"), y0 + 28 + 9);
        // the sub-report's bands are indented by its left edge
        for (const TextItem &t : p.textItems())
            if (t.name == "dbCodigo") QCOMPARE(t.rect.left(), 6.35 + 7.4 + 2);
        const QList<TextItem> items = p.textItems();
        const auto fims = std::count_if(items.begin(), items.end(), [](const TextItem &t) { return t.text == "fim"; });
        // The label below the sub-report is printed for each parent, including the one without
        // children.
        QCOMPARE(int(fims), 3);
    }

    // Each parent needs 5 mm for itself and 100 * 4 = 400 mm for its rows, more than a whole page,
    // so the sub-report has to break between its rows.
    void subReportFlowsOntoTheNextPage()
    {
        auto parents = fixture::makeRows({{"NOME", data::ftString, 20}}, {{"Bem 1"}, {"Bem 2"}});
        QList<QVariantList> many;
        for (int i = 1; i <= 100; ++i) many << QVariantList{QStringLiteral("C%1").arg(i)};
        auto children = fixture::makeRows({{"CODIGO", data::ftString, 10}}, many);
        Report r;
        r.setDataPipeline(parents.get());
        r.detail()->setHeight(10);
        r.detail()->add<DBText>("dbNome", "NOME")->setGeometry(0, 0, 50, 5);
        auto *sub = r.detail()->add<SubReport>("sub");
        sub->setGeometry(5, 5, 100, 5);
        sub->setDataPipeline(children.get());
        sub->detail()->setHeight(4);
        sub->detail()->add<DBText>("dbCodigo", "CODIGO")->setGeometry(0, 0, 20, 4);
        r.produceAll();
        // 2 x (5 + 400) mm on pages with a 284.3 mm body
        QCOMPARE(r.pageCount(), 3);
        QStringList codes = allTextsOf(r, "dbCodigo");
        // Both parents share one data set, so its rows have to be read again from the start for
        // the second parent: 2 * 100 codes.
        QCOMPARE(codes.size(), 200);
        QCOMPARE(codes.first(), QString("C1"));
        QCOMPARE(codes[99], QString("C100"));
        QCOMPARE(allTextsOf(r, "dbNome"), QStringList({"Bem 1", "Bem 2"}));
        QCOMPARE(r.page(0).textsOf("dbCodigo").size(), 69);  // (284.3 - 5) / 4
    }

    // No page could hold this band, so moving it on would not help and it is cut where the page
    // ends. Each label has to appear once, whole, on the page its position falls on.
    void bandTallerThanAPageIsCutWithoutLosingAnything()
    {
        auto rows = fixture::makeRows({{"X", data::ftInteger}}, {{1}});
        Report r;
        r.setDataPipeline(rows.get());
        r.pageHeader()->setHeight(20);
        r.pageHeader()->add<Label>("cab", "cabeçalho")->setGeometry(0, 0, 50, 5);
        r.detail()->setHeight(400);
        for (int i = 0; i < 4; ++i)
            r.detail()->add<Label>(QStringLiteral("l%1").arg(i), QStringLiteral("parte %1").arg(i))->setGeometry(0, i * 100, 50, 5);
        r.summary()->setHeight(5);
        r.summary()->add<Label>("fimRel", "fim")->setGeometry(0, 0, 50, 5);
        r.produceAll();
        QCOMPARE(r.pageCount(), 2);
        // The bottom margin is the default 6.35 here, not the 16.002 of the fixture, which gives
        // 264.3 mm of body.
        const double room = 297 - 6.35 - 6.35 - 20;
        QCOMPARE(r.page(0).texts(), QStringList({"cabeçalho", "parte 0", "parte 1", "parte 2"}));
        QCOMPARE(r.page(1).texts(), QStringList({"cabeçalho", "parte 3", "fim"}));
        // The part at 300 mm lies 300 - 264.3 = 35.7 mm past the cut, so it stands that far below
        // the body top of page 2. The summary follows at 400 - 264.3 = 135.7.
        QCOMPARE(topOf(r.page(1), "parte 3"), kBodyTop + 300 - room);
        QCOMPARE(topOf(r.page(1), "fim"), kBodyTop + 400 - room);
    }

    // A detail band of no height must not be skipped altogether: reports that show just totals
    // still need its rows counted. Thirty rows in groups of ten give three counts of 10.
    void zeroHeightDetailStillCountsRows()
    {
        auto f = fixture::makeListReport(30, 10);
        Report &r = *f->report;
        r.detail()->setHeight(0);
        for (Element *e : r.detail()->elements()) e->setVisible(false);
        r.produceAll();
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(r.page(0).textsOf("dbItem").isEmpty());
        QCOMPARE(r.page(0).textsOf("dcQuantidade"), QStringList({"10", "10", "10"}));
        // headers and footers follow one another directly
        QCOMPARE(topOf(r.page(0), "Subtotal"), kBodyTop + 8 + 1);
    }

    // The box is 15 mm wide, too narrow for both words, so the caption becomes two text items
    // under the same name and the run of blanks between them is dropped.
    void wordWrappedCaptionGrowsItsBand()
    {
        auto rows = fixture::makeRows({{"X", data::ftInteger}}, {{1}});
        Report r;
        r.setDataPipeline(rows.get());
        r.detail()->setHeight(3);
        auto *heading = r.detail()->add<Label>("lbTaxa", "Taxa         Depreciação");
        heading->setFont("Arial", 7, true);
        heading->setGeometry(0, 0, 15, 3);
        heading->setWordWrap(true);
        r.summary()->setHeight(3);
        r.summary()->add<Label>("lbDepois", "depois")->setGeometry(0, 0, 20, 3);
        r.produceAll();
        const Page &p = r.page(0);
        QCOMPARE(p.textsOf("lbTaxa"), QStringList({"Taxa", "Depreciação"}));
        const QList<TextItem> items = p.textItems();
        // Measured from the two items instead of written as a number, so the test does not depend
        // on the exact metrics of the installed font.
        const double lineHeight = items[1].rect.top() - items[0].rect.top();
        QVERIFY(lineHeight > 2.5 && lineHeight < 3.5);  // 7 pt
        // The band has grown from 3 mm to exactly two lines, with no space left over before the
        // summary.
        QCOMPARE(items[2].rect.top(), kTop + 2 * lineHeight);
    }

    // The box is 40 x 20 mm and the pictures are square. Stretched with its aspect kept, a picture
    // becomes 20 x 20, at left 10 when centred; without stretching it keeps its own size and
    // whatever passes the edge of the box is cut off.
    void imagesAndCheckBoxes_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<bool>("center");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QRectF>("expected");  // relative to the box at (0, 0), 40 x 20 mm
        // The size of 100 pixels at 96 dpi in millimetres, about 26.46; 50 pixels make about
        // 13.23. Centring the smaller one leaves 13.39 mm on the left and 3.39 mm on top.
        const double px100 = 100 * 25.4 / 96;
        const double px50 = 50 * 25.4 / 96;
        QTest::newRow("stretch fills") << true << false << true << 100 << QRectF(0, 0, 40, 20);
        QTest::newRow("stretch keeps aspect, centred") << true << true << true << 100 << QRectF(10, 0, 20, 20);
        QTest::newRow("stretch keeps aspect, corner") << true << true << false << 100 << QRectF(0, 0, 20, 20);
        QTest::newRow("own size, centred") << false << false << true << 50
                                           << QRectF((40 - px50) / 2, (20 - px50) / 2, px50, px50);
        QTest::newRow("own size, cut to the box") << false << false << false << 100 << QRectF(0, 0, px100, 20);
    }
    void imagesAndCheckBoxes()
    {
        QFETCH(bool, stretch);
        QFETCH(bool, keepAspect);
        QFETCH(bool, center);
        QFETCH(int, pixels);
        QFETCH(QRectF, expected);
        // One row is enough, but it is needed: without rows the page would stay blank and the page
        // header with it.
        auto rows = fixture::makeRows({{"X", data::ftInteger}}, {{1}});
        Report r;
        r.setDataPipeline(rows.get());
        r.pageHeader()->setHeight(25);
        auto *img = r.pageHeader()->add<Image>("ppImage1");
        img->setGeometry(0, 0, 40, 20);
        img->setStretch(stretch);
        img->setMaintainAspectRatio(keepAspect);
        img->setCenter(center);
        QImage picture(pixels, pixels, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // 3780 dots per metre is 96.012 dpi, not exactly 96, so sizes may differ from the expected
        // ones by a few thousandths of a millimetre. The tolerance of 0.01 below allows for it.
        picture.setDotsPerMeterX(3780);
        picture.setDotsPerMeterY(3780);
        img->setPicture(picture);
        auto *box = r.pageHeader()->add<CheckBox>("cbxImprimirAgregados");
        box->setGeometry(50, 0, 3, 3);
        box->setChecked(true);
        r.produceAll();
        const Page &p = r.page(0);
        const auto imgs = p.commandsOf("ppImage1");
        QCOMPARE(imgs.size(), 1);
        // Takes the left and top margins off, so the result compares with positions inside the
        // box.
        const QRectF got = imgs[0]->rect.translated(-6.35, -6.35);
        QVERIFY2(std::abs(got.left() - expected.left()) < 0.01 && std::abs(got.top() - expected.top()) < 0.01
                     && std::abs(got.width() - expected.width()) < 0.01 && std::abs(got.height() - expected.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
        QCOMPARE(p.images.size(), size_t(1));
        const auto boxes = p.commandsOf("cbxImprimirAgregados");
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0]->checked);
    }

    // After an error the report has to be empty and incomplete, not hold the pages made before it,
    // and it must be usable again without being rebuilt.
    void errorWhileProducingDiscardsThePagesAndTheNextRunStartsAfresh()
    {
        auto f = fixture::makeListReport(120, 120);
        Report &r = *f->report;
        bool fail = true;
        // Item 60 is on page 2, after the 48 rows of page 1, so there is a finished page to
        // discard.
        r.detail()->setBeforePrint([&] {
            if (fail && f->rows->fieldByName("ITEM")->asString() == "Item 60") throw std::runtime_error("falhou");
        });
        QSignalSpy reset(&r, &Report::pagesReset);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, r.produceAll());
        QCOMPARE(r.pageCount(), 0);
        QVERIFY(!r.isComplete());
        QCOMPARE(reset.count(), 1);
        fail = false;
        r.produceAll();
        QCOMPARE(r.pageCount(), 3);
        // Exactly 120 items show that the second run started at the first row and that nothing of
        // the failed run was kept.
        QCOMPARE(allTextsOf(r, "dbItem").size(), 120);
        QCOMPARE(r.page(0).textsOf("lbInfo"), QStringList({"Cabeçalho 3"}));  // two runs of page 1 before
    }

    // Adding the element with an unknown field name is accepted; the error comes at production and
    // has to name the field.
    void missingFieldIsAClearError()
    {
        auto f = fixture::makeListReport(3, 3);
        f->report->detail()->add<DBText>("dbNada", "NAO_EXISTE")->setGeometry(0, 0, 10, 5);
        const QString error = errorOf([&] { f->report->produceAll(); });
        QVERIFY2(error.contains("NAO_EXISTE"), qPrintable(error));
    }

    // The stamp is taken once for the production. Read anew per page, it could differ between
    // pages when the minute changes on the way.
    void printDateTimeIsTheSameOnEveryPage()
    {
        auto f = fixture::makeListReport(120, 120);
        const QDateTime before = data::currentNaiveDateTime();
        f->report->produceAll();
        const QStringList stamps = allTextsOf(*f->report, "svEmissao");
        QCOMPARE(stamps.size(), 3);
        QCOMPARE(stamps.count(stamps.first()), 3);
        const QDateTime printed = QDateTime::fromString(stamps.first(), "dd/MM/yyyy hh:mm");
        // The stamp is cut to whole minutes, so it can lie up to 59 seconds before the time noted
        // at the start; 120 seconds leave room for that and for the run itself. Rebuilding
        // "before" from its date and time gives both sides the same kind of local time.
        QVERIFY(std::abs(printed.secsTo(QDateTime(before.date(), before.time()))) < 120);
    }

    void landscapePagesTurnThePaper()
    {
        auto f = fixture::makeListReport(3, 3);
        f->report->pageSetup().orientation = QPageLayout::Landscape;
        f->report->produceAll();
        QCOMPARE(f->report->pageSizeMm(), QSizeF(297, 210));
        // The footer is measured from the turned paper's height of 210, with the same bottom
        // margin as in portrait.
        QCOMPARE(topOf(f->report->page(0), "LUMORA Software"), 210 - 16.002 - 4.2 + 0.5);
    }

    // Checks names alone; no file is written. An output name that has been set is used as it
    // stands in place of the default PDF path, while the document name stays "Report".
    void outputFileNames()
    {
        Report r;
        // the documents folder, or the home folder where the user has none
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty() || !QFileInfo(docs).isDir()) docs = QDir::homePath();
        QCOMPARE(r.outputSettings().defaultFileDeviceType, QString("PDF"));
        QCOMPARE(r.pdfFileName(), docs + "/Report.pdf");
        QCOMPARE(r.archiveFileName(), docs + "/ReportArchive.raf");
        r.setOutputFileName("/tmp/x.pdf");
        QCOMPARE(r.pdfFileName(), QString("/tmp/x.pdf"));
        QCOMPARE(r.documentName(), QString("Report"));
    }

    // Header and first row together need 8 + 5 = 13 mm against the 10.448 left, so both move on,
    // although the header alone would have fitted.
    void groupHeaderNeverEndsAPage()
    {
        // Cat 1 (45 rows) leaves 10.448 mm under its footer: room for the
        // 8 mm header of Cat 2 but not for its first line as well
        auto f = fixture::makeListReport(60, 45);
        Report &r = *f->report;
        r.produceAll();
        QCOMPARE(r.pageCount(), 2);
        QCOMPARE(r.page(0).textsOf("dbCategoria"), QStringList{"Cat 1"});
        // The footer of Cat 1 stays on page 1 with its rows; moving the next header must not pull
        // it along.
        QCOMPARE(r.page(0).textsOf("lbSubtotal").size(), 1);
        QCOMPARE(r.page(1).textsOf("dbCategoria"), QStringList{"Cat 2"});
        QCOMPARE(topOf(r.page(1), "Cat 2"), kBodyTop + 2);
        QCOMPARE(topOf(r.page(1), "Item 46"), kBodyTop + 8);
    }

    // Header and 48 rows use 8 + 240 = 248 of the 250.448 mm, leaving 2.448 for a footer of 7. A
    // footer alone on a new page would have no row above it, so the last row goes with it and page
    // 1 keeps 47.
    void groupFooterTakesTheLastLineWithIt()
    {
        // 48 rows fill the page under the header; the footer does not fit
        // under them and takes row 48 with it to the next page
        auto f = fixture::makeListReport(48, 48);
        Report &r = *f->report;
        r.produceAll();
        QCOMPARE(r.pageCount(), 2);
        QCOMPARE(r.page(0).textsOf("dbItem").size(), 47);
        // mid(2, 4) skips the two texts ahead of the body. The count of 48 covers the whole group,
        // though just one of its rows is on this page.
        QCOMPARE(r.page(1).texts().mid(2, 4), QStringList({"Item 48", "48,00", "Subtotal", "48"}));
        QCOMPARE(topOf(r.page(1), "Item 48"), kBodyTop);
        QCOMPARE(allTextsOf(r, "lbTotalGeral").size(), 1);
        QVERIFY(r.page(1).textsOf("lbTotalGeral").size() == 1);
    }

    void reprintedHeaderOpensEachContinuedPage()
    {
        auto f = fixture::makeListReport(120, 120);
        Report &r = *f->report;
        Group *g = r.groups()[0];
        // Has to be set before production. It costs 8 mm on each continued page, so page 2 takes
        // 48 rows here instead of the 50 it takes without it.
        g->setReprintHeader(true);
        // an element that tells a repeated header from the first
        class Continued : public Label {
        public:
            using Label::Label;
            // Reads the repeatedHeader flag that the engine sets in the context while it prints a
            // header again. On the first header the text is empty, and an empty text leaves no
            // item on the page.
            QString textFor(const RenderContext &ctx) const override
            {
                return ctx.repeatedHeader ? QStringLiteral("(continuação)") : QString();
            }
        };
        // Reaches the constructor inherited from Label, with just a name; the text comes from
        // textFor.
        g->header()->add<Continued>(QStringLiteral("lbContinua"))->setGeometry(110, 2, 40, 5);
        r.produceAll();
        // 48 rows on the first page, then 48 under the repeated bar
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(r.page(0).textsOf("dbItem").size(), 48);
        QVERIFY(r.page(0).textsOf("lbContinua").isEmpty());
        for (int i = 1; i < 3; ++i) {
            const Page &p = r.page(i);
            QCOMPARE(p.textsOf("dbCategoria"), QStringList{"Cat 1"});
            QCOMPARE(p.textsOf("lbContinua"), QStringList{"(continuação)"});
            QCOMPARE(topOf(p, "Cat 1"), kBodyTop + 2);
        }
        QCOMPARE(r.page(1).textsOf("dbItem").size(), 48);
        QCOMPARE(topOf(r.page(1), "Item 49"), kBodyTop + 8);
        QCOMPARE(allTextsOf(r, "dbItem").size(), 120);
    }

    // The 50 lines take 250 mm and leave 24.648. The last line with its rows needs 5 + 5 * 4 = 25,
    // so it moves although the line alone would fit. In contrast to a sub-report longer than a
    // page, this one fits on a page and so is not split.
    void bandWithItsSubReportKeepsTogether()
    {
        // 50 lines of 5 mm on a 274.648 mm body, then one whose 5 rows of
        // 4 mm do not fit under them: line and rows go on together
        QList<QVariantList> parentRows;
        for (int i = 1; i <= 51; ++i) parentRows << QVariantList{QStringLiteral("Bem %1").arg(i)};
        auto parents = fixture::makeRows({{"NOME", data::ftString, 20}}, parentRows);
        QList<QVariantList> childRows;
        for (int i = 1; i <= 5; ++i) childRows << QVariantList{QStringLiteral("A%1").arg(i)};
        auto children = fixture::makeRows({{"CODIGO", data::ftString, 10}}, childRows);
        Report r;
        r.setDataPipeline(parents.get());
        // Gives the body of 297 - 6.35 - 16.002 = 274.648 mm that the line count is built on; with
        // the default margin the last line and its rows would still fit on page 1.
        r.pageSetup().marginBottom = 16.002;
        r.detail()->setHeight(5);
        r.detail()->add<DBText>("dbNome", "NOME")->setGeometry(0, 0, 50, 5);
        auto *sub = r.detail()->add<SubReport>("sub");
        // With a height of 0 the band has no designed space to give up, so a line with the
        // sub-report hidden is exactly 5 mm high.
        sub->setGeometry(5, 5, 100, 0);
        sub->setDataPipeline(children.get());
        sub->detail()->setHeight(4);
        sub->detail()->add<DBText>("dbCodigo", "CODIGO")->setGeometry(0, 0, 20, 4);
        // only the last line has rows under it
        r.detail()->setBeforePrint(
            [&] { sub->setVisible(parents->fieldByName("NOME")->value().toString() == QLatin1String("Bem 51")); });
        r.produceAll();
        QCOMPARE(r.pageCount(), 2);
        QCOMPARE(r.page(0).textsOf("dbNome").size(), 50);
        QVERIFY(r.page(0).textsOf("dbCodigo").isEmpty());
        QCOMPARE(r.page(1).textsOf("dbNome"), QStringList{"Bem 51"});
        QCOMPARE(r.page(1).textsOf("dbCodigo"), QStringList({"A1", "A2", "A3", "A4", "A5"}));
    }

    void calcTakesTheFirstRowOfEachBreak()
    {
        // one group on two fields: the same code in two companies is two
        // breaks, two rows of one asset are one
        auto rows = fixture::makeRows({{"EMPRESA", data::ftInteger}, {"CODIGO", data::ftInteger}, {"VALOR", data::ftFloat}},
                                      {{1, 101, 10.0}, {1, 101, 10.0}, {2, 101, 7.0}, {2, 102, 5.0}, {2, 102, 5.0}});
        Report r;
        r.setDataPipeline(rows.get());
        Group *g = r.addGroup("grBem", "CODIGO");
        // Replaces the single break field given to addGroup. On CODIGO alone the first three rows
        // would be one break and the count would be 2.
        g->setBreakFields({"EMPRESA", "CODIGO"});
        g->header()->setHeight(5);
        g->header()->add<DBText>("dbCodigo", "CODIGO")->setGeometry(0, 0, 20, 5);
        auto *count = r.summary()->add<DBCalc>("dcQuantidade", "CODIGO", DBCalc::Count);
        count->setGeometry(0, 0, 20, 5);
        // Counts one row per break of the group instead of each row: (1, 101), (2, 101) and (2,
        // 102) give 3.
        count->setFirstRowOf(g);
        auto *sum = r.summary()->add<DBCalc>("dcValor", "VALOR", DBCalc::Sum);
        sum->setGeometry(30, 0, 20, 5);
        // Adds the value of the first row of each break, 10 + 7 + 5 = 22, so a value repeated on
        // the rows of one asset enters once. The plain sum below takes all five rows and gives 37.
        sum->setFirstRowOf(g);
        sum->setDisplayFormat("#,0.00;-#,0.00");
        auto *rowsSum = r.summary()->add<DBCalc>("dcLinhas", "VALOR", DBCalc::Sum);
        rowsSum->setGeometry(60, 0, 20, 5);
        rowsSum->setDisplayFormat("#,0.00;-#,0.00");
        r.summary()->setHeight(5);
        r.produceAll();
        QCOMPARE(allTextsOf(r, "dbCodigo"), QStringList({"101", "101", "102"}));
        QCOMPARE(allTextsOf(r, "dcQuantidade"), QStringList{"3"});
        QCOMPARE(allTextsOf(r, "dcValor"), QStringList{"22,00"});
        QCOMPARE(allTextsOf(r, "dcLinhas"), QStringList{"37,00"});
    }

    // The long number is too wide for the 30 mm box at 10 pt. It shrinks as far as it must but not
    // below the minimum, so with 9.5 it stays at 9.5 even though it is still too wide; a minimum
    // of 0 turns shrinking off.
    void tooWideTextShrinksOnItsBaseline_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("expected");  // -1: between the minimum and 10, fitting
        QTest::newRow("fits at its size") << "1.234,56" << 5.0 << 10.0;
        QTest::newRow("shrinks to fit") << "-999.999.999.999,99" << 5.0 << -1.0;
        QTest::newRow("stops at the minimum") << "-999.999.999.999,99" << 9.5 << 9.5;
        QTest::newRow("no minimum, no shrinking") << "-999.999.999.999,99" << 0.0 << 10.0;
    }

    void tooWideTextShrinksOnItsBaseline()
    {
        QFETCH(QString, text);
        QFETCH(double, minimum);
        QFETCH(double, expected);
        auto rows = fixture::makeRows({{"X", data::ftInteger}}, {{1}});
        Report r;
        r.setDataPipeline(rows.get());
        r.detail()->setHeight(6);
        auto *l = r.detail()->add<Label>("lbValor", text);
        l->setFont("Arial", 10);
        l->setGeometry(10, 0, 30, 5);
        l->setAlignment(TextAlignment::Right);
        l->setMinimumFontSize(minimum);
        r.produceAll();
        const auto cmds = r.page(0).commandsOf("lbValor");
        QCOMPARE(cmds.size(), 1);
        const double points = cmds[0]->font.pointSizeF();
        if (expected < 0) {
            QVERIFY(points > minimum && points < 10.0);
            // Measures with the font of the drawing command, the reduced one, not with the
            // element's own.
            QVERIFY(textWidthMm(cmds[0]->font, text) <= 30.0);
            // about as large as the proportion allows
            QVERIFY(points >= 10.0 * 30.0 / textWidthMm(l->font(), text) - 0.2);
        } else {
            QCOMPARE(points, expected);
        }
        // the baseline stays where the element's own font puts it
        QCOMPARE(cmds[0]->rect.top() + ascentMm(cmds[0]->font), kTop + ascentMm(l->font()));
    }

    void elementsAreFoundByName()
    {
        auto f = fixture::makeListReport(1, 1);
        QVERIFY(f->report->find<Label>("lbInfo"));
        QVERIFY(f->report->find<DBCalc>("dcSubtotal"));
        QVERIFY(f->report->find<Band>("ppGroup1Header"));
        // The name exists but belongs to a DBCalc, so a search for a Label has to come back empty
        // rather than return an element of another type.
        QVERIFY(!f->report->find<Label>("dcSubtotal"));
    }
};

QTEST_MAIN(tst_report)
#include "tst_report.moc"
