/*
 * Checks that the grid and its data set stay in step. The tests use three rows, except the last,
 * which opens a data set without rows. A change made on one side, through a grid index or the data
 * set's cursor, is read back on the other; row and record numbers both count from 0.
 */
#include "framework/DBGrid.h"

#include "data/format_settings.h"

#include <QtTest>

namespace {

struct Fixture {
    data::DataSet ds;
    data::DataSource source;
    TDBGrid grid;

    Fixture()
    {
        ds.setFieldDefs({{QStringLiteral("A"), data::ftInteger}, {QStringLiteral("B"), data::ftString, 10},
                         {QStringLiteral("C"), data::ftString, 10}});
        for (int i = 1; i <= 3; ++i) ds.appendRow({i, QStringLiteral("b%1").arg(i), QStringLiteral("c%1").arg(i)});
        ds.open();
        source.setDataSet(&ds);
        grid.setObjectName(QStringLiteral("DBGrid1"));
        grid.setDataSource(&source);
    }
};

} // namespace

class tst_DBGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void showsVisibleFields();
    void currentRowFollowsBothWays();
    void selectedIndexMovesCurrentColumn();
    void selectedIndexKeptWithoutRows();
};

void tst_DBGrid::showsVisibleFields()
{
    Fixture f;
    QCOMPARE(f.grid.columnCount(), 3);
    QCOMPARE(f.grid.dataModel()->data(f.grid.dataModel()->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("b2"));
    f.ds.field(1)->setVisible(false);
    // Hiding a field changes the data set; the model is then told to refresh its columns, which
    // leaves 3 - 1 = 2.
    f.grid.dataModel()->refreshColumns();
    QCOMPARE(f.grid.columnCount(), 2);
}

void tst_DBGrid::currentRowFollowsBothWays()
{
    Fixture f;
    f.grid.setCurrentIndex(f.grid.dataModel()->index(2, 1));
    // Grid row 2 is the third record, whose A is 3, because the rows hold 1 to 3.
    QCOMPARE(f.ds.recNo(), 2);
    QCOMPARE(f.ds.fieldByName(QStringLiteral("A"))->asInteger(), 3);
    f.ds.first();
    QCOMPARE(f.grid.currentIndex().row(), 0);
    QCOMPARE(f.grid.currentIndex().column(), 1);  // the selected column stays
}

void tst_DBGrid::selectedIndexMovesCurrentColumn()
{
    Fixture f;
    f.ds.setRecNo(1);
    f.grid.setSelectedIndex(2);
    QCOMPARE(f.grid.SelectedIndex(), 2);
    QCOMPARE(f.grid.currentIndex(), f.grid.dataModel()->index(1, 2));
    f.grid.setCurrentIndex(f.grid.dataModel()->index(1, 0));  // a click on another cell
    QCOMPARE(f.grid.SelectedIndex(), 0);
}

void tst_DBGrid::selectedIndexKeptWithoutRows()
{
    data::DataSet ds;
    ds.setFieldDefs({{QStringLiteral("A"), data::ftInteger}, {QStringLiteral("B"), data::ftInteger}});
    ds.open();
    data::DataSource source;
    source.setDataSet(&ds);
    TDBGrid grid;
    grid.setDataSource(&source);
    // With no row there is no valid cell index, so the grid has to remember the chosen column
    // apart from its current index.
    grid.setSelectedIndex(1);
    QCOMPARE(grid.SelectedIndex(), 1);
    QVERIFY(!grid.currentIndex().isValid());
}

QTEST_MAIN(tst_DBGrid)
#include "tst_DBGrid.moc"
