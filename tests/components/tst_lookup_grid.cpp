/*
 * Drives a LookupGridModel and a LookupGridView over a small in-memory data set and checks
 * sorting, column filters, captions and the current row. init() builds a new data set, model and
 * view before each test and cleanup() deletes them, so sort keys and filters set by one test do
 * not reach the next. Some tests call the model directly, others send mouse clicks to the header.
 * Most results are read back through column(), which gives the rows in the order the grid shows
 * them.
 */
#include "components/lookup_grid.h"

#include "data/format_settings.h"

#include <QHeaderView>
#include <QtTest>

using components::LookupGridModel;
using components::LookupGridView;
using components::SortKeys;

class tst_lookup_grid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void init();
    void cleanup();
    void sortAfterClick_data();
    void sortAfterClick();
    void sortsByTwoColumnsInMemory();
    void statementOrderWhenNotSortingInMemory();
    void titleClicksWithModifiers();
    void columnFilter();
    void captions();
    void currentRowFollowsBothWays();
    void sortArrowClipsNoTitle();

private:
    QStringList column(int c) const;
    data::DataSet *m_ds = nullptr;
    LookupGridModel *m_model = nullptr;
    LookupGridView *m_view = nullptr;
};

void tst_lookup_grid::init()
{
    // Records 0 to 3 are (b, 2), (a, 9), (b, 10) and (a, 1). The expected lists rest on this
    // order: unsorted, CODIGO reads 2, 9, 10, 1. The 10 is there because as text it would sort
    // before 2 and 9.
    m_ds = new data::DataSet;
    m_ds->setFieldDefs({{QStringLiteral("GRUPO"), data::ftString}, {QStringLiteral("CODIGO"), data::ftInteger}});
    for (const auto &[g, c] : std::vector<std::pair<const char *, int>>{{"b", 2}, {"a", 9}, {"b", 10}, {"a", 1}})
        m_ds->appendRow({QString::fromLatin1(g), c});
    m_ds->open();
    m_model = new LookupGridModel;
    m_view = new LookupGridView;
    m_view->attach(m_ds, m_model);
    m_view->resize(300, 200);
    m_view->show();
}

void tst_lookup_grid::cleanup()
{
    // The view is attached to the other two and goes first; the data set, which supplies the rows,
    // goes last.
    delete m_view;
    delete m_model;
    delete m_ds;
}

QStringList tst_lookup_grid::column(int c) const
{
    QStringList out;
    // Goes through the model's rows, so sorting and filters are already applied; numbers come back
    // as their display text.
    for (int r = 0; r < m_model->rowCount(); ++r) out << m_model->index(r, c).data().toString();
    return out;
}

void tst_lookup_grid::sortAfterClick_data()
{
    QTest::addColumn<SortKeys>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<SortKeys>("after");
    const auto A = Qt::AscendingOrder, D = Qt::DescendingOrder;
    QTest::newRow("first click") << SortKeys{} << 1 << 0 << SortKeys{{1, A}};
    QTest::newRow("same column flips") << SortKeys{{1, A}} << 1 << 0 << SortKeys{{1, D}};
    // Column 1 was the second key, descending, yet it comes out ascending: with several keys a
    // plain click starts over instead of flipping.
    QTest::newRow("other column replaces") << SortKeys{{0, A}, {1, D}} << 1 << 0 << SortKeys{{1, A}};
    QTest::newRow("shift adds") << SortKeys{{0, A}} << 1 << int(Qt::ShiftModifier) << SortKeys{{0, A}, {1, A}};
    // Column 0 keeps its place as first key, so only its direction changes and not the priority of
    // the keys.
    QTest::newRow("shift flips in place") << SortKeys{{0, A}, {1, A}} << 0 << int(Qt::ShiftModifier)
                                          << SortKeys{{0, D}, {1, A}};
    QTest::newRow("ctrl removes") << SortKeys{{0, A}, {1, A}} << 0 << int(Qt::ControlModifier) << SortKeys{{1, A}};
    QTest::newRow("ctrl on the last clears") << SortKeys{{1, D}} << 1 << int(Qt::ControlModifier) << SortKeys{};
}

void tst_lookup_grid::sortAfterClick()
{
    QFETCH(SortKeys, before);
    QFETCH(int, column);
    QFETCH(int, modifiers);
    QFETCH(SortKeys, after);
    QCOMPARE(LookupGridView::sortAfterClick(before, column, Qt::KeyboardModifiers(modifiers)), after);
}

void tst_lookup_grid::sortsByTwoColumnsInMemory()
{
    // The second key only decides within equal values of the first: 9 before 1 among the a rows,
    // 10 before 2 among the b rows.
    m_model->setSortKeys({{0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}});
    QCOMPARE(column(0), (QStringList{"a", "a", "b", "b"}));
    QCOMPARE(column(1), (QStringList{"9", "1", "10", "2"}));  // numbers compared as numbers
    // An empty key list brings back the order of the records.
    m_model->setSortKeys({});
    QCOMPARE(column(1), (QStringList{"2", "9", "10", "1"}));
}

void tst_lookup_grid::statementOrderWhenNotSortingInMemory()
{
    m_model->setSortInMemory(false);
    // The key is set but moves no row. A sort in memory would give 1, 2, 9, 10, so the unchanged
    // order shows that none ran.
    m_model->setSortKeys({{1, Qt::AscendingOrder}});
    QCOMPARE(column(1), (QStringList{"2", "9", "10", "1"}));
}

void tst_lookup_grid::titleClicksWithModifiers()
{
    QSignalSpy changed(m_view, &LookupGridView::sortingChanged);
    QHeaderView *h = m_view->horizontalHeader();
    const auto click = [&](int section, Qt::KeyboardModifiers mods) {
        // The middle of the section is clicked because a press near its edge would grab the resize
        // handle.
        const QPoint p(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    };
    // The keys go from column 0 ascending, to column 1 added ascending, to column 1 flipped to
    // descending, with one signal for each click.
    click(0, Qt::NoModifier);
    click(1, Qt::ShiftModifier);
    click(1, Qt::ShiftModifier);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(m_model->sortKeys(), (SortKeys{{0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}}));
    QCOMPARE(column(1), (QStringList{"9", "1", "10", "2"}));
    // The arrow stays on the first key although the last click was on column 1.
    QCOMPARE(h->sortIndicatorSection(), 0);
}

void tst_lookup_grid::columnFilter()
{
    // Filters on several columns combine: b leaves 2 and 10, and adding 10 on CODIGO leaves one
    // row. An invalid QVariant lifts the filter of its own column only.
    m_model->setColumnFilter(0, QStringLiteral("b"));
    QCOMPARE(column(1), (QStringList{"2", "10"}));
    m_model->setColumnFilter(1, QStringLiteral("10"));
    QCOMPARE(column(1), QStringList{"10"});
    m_model->setColumnFilter(1, QVariant());
    QCOMPARE(column(1), (QStringList{"2", "10"}));
    m_model->clearColumnFilters();
    QCOMPARE(m_model->rowCount(), 4);
}

void tst_lookup_grid::captions()
{
    // One caption for two columns: the column without one falls back to its field name.
    m_model->setCaptions({QStringLiteral("Grupo do bem")});
    QCOMPARE(m_model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Grupo do bem"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("CODIGO"));
}

// Once sorted, grid rows and record numbers differ, so both directions must translate. Record 2 is
// shown at row 3, and row 0 shows record 3; passing the number through unchanged would give row 2
// and record 0.
void tst_lookup_grid::currentRowFollowsBothWays()
{
    m_model->setSortKeys({{1, Qt::AscendingOrder}});  // 1, 2, 9, 10
    m_ds->setRecNo(2);                                  // the row of 10
    QCOMPARE(m_view->currentIndex().row(), 3);
    m_view->setCurrentIndex(m_model->index(0, 0));      // the row of 1
    QCOMPARE(m_ds->recNo(), 3);
    QCOMPARE(m_ds->field(1)->asInteger(), 1);
}


void tst_lookup_grid::sortArrowClipsNoTitle()
{
    // titles wider than the values under them
    m_model->setCaptions({QStringLiteral("Grupo do bem"), QStringLiteral("Código do bem")});
    m_view->resize(600, 200);
    m_view->fitColumns();
    QHeaderView *header = m_view->horizontalHeader();
    // Measured before a sort arrow is shown. The clicks must not change these widths, so
    // fitColumns() has to leave room for the arrow in advance.
    const int widths[] = {header->sectionSize(0), header->sectionSize(1)};
    // Both columns take their turn with the arrow, and after each click both widths are checked.
    for (int c : {1, 0}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), c);
        for (int k : {0, 1}) {
            QCOMPARE(header->sectionSize(k), widths[k]);  // sorting moves no column
            QVERIFY2(header->sectionSize(k) >= header->sectionSizeHint(k),
                     qPrintable(QStringLiteral("column %1: %2 < %3").arg(k).arg(header->sectionSize(k)).arg(header->sectionSizeHint(k))));
        }
    }
}

QTEST_MAIN(tst_lookup_grid)
#include "tst_lookup_grid.moc"
