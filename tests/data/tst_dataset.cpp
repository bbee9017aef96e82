// In-memory data set: navigation, filter texts, ordering, locate-nearest, editing.
#include "data/dataset.h"
#include "data/dataset_model.h"
#include "data/db_error.h"
#include "data/format_settings.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace data;

namespace {

// The IDs are out of order, and 12 sorts differently as text and as a number. VALOR is NULL in
// record 2, NOME and DATA in record 3, for the tests on NULL. Changing a row changes the expected
// lists of most tests below.
void fill(DataSet &ds)
{
    ds.setFieldDefs({{"ID", ftInteger}, {"NOME", ftString}, {"VALOR", ftFloat}, {"DATA", ftTimeStamp}});
    ds.appendRow({3, "Cadeira", 10.5, "2024-03-01 00:00:00"});
    ds.appendRow({1, "Mesa", 200.0, "2023-12-31 00:00:00"});
    ds.appendRow({12, "Armário O'Neil", QVariant(), "2024-01-15 00:00:00"});
    ds.appendRow({2, QVariant(), 99.99, QVariant()});
}

// Fills itself on every open, so a data set that was closed gets its rows again from fill().
class LoadedDataSet : public DataSet {
protected:
    void doOpen() override { fill(*this); }
};

// Moves the data set's own cursor and leaves it at the end, past the last row; a caller that needs
// a certain record must position it again.
QStringList column(DataSet &ds, const char *name)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName(name)->asString();
    return out;
}

} // namespace

class tst_dataset : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBrazilianPortuguese(); }
    void fieldsAndValues();
    void navigation();
    void filters_data();
    void filters();
    void badFilterIsAnError();
    void ordering();
    void findNearest();
    void closeDiscardsRows();
    void editAndPost();
    void gridModelFollowsAppendedRows();
};

void tst_dataset::fieldsAndValues()
{
    LoadedDataSet ds;
    ds.open();
    QCOMPARE(ds.recordCount(), 4);
    QCOMPARE(ds.fieldByName("nome")->asString(), QString("Cadeira"));  // names without regard to case
    // The value keeps the int type it was appended with; only asString() and displayText() turn
    // values into text.
    QCOMPARE(ds.field(0)->value().typeId(), int(QMetaType::Int));
    QCOMPARE(ds.fieldByName("DATA")->asDateTime(), naiveDateTime(QDate(2024, 3, 1)));
    QCOMPARE(ds.fieldByName("VALOR")->displayText(), QString("10,5"));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName("NAO_EXISTE"));
    // Record numbers start at 0, so this is the fourth row, the one without NOME and DATA. A NULL
    // reads as an empty string through asString().
    ds.setRecNo(3);
    QVERIFY(ds.fieldByName("NOME")->isNull());
    QCOMPARE(ds.fieldByName("DATA")->asString(), QString());
    QCOMPARE(ds.fieldByName("VALOR")->asFloat(), 99.99);
}

void tst_dataset::navigation()
{
    LoadedDataSet ds;
    ds.open();
    QVERIFY(ds.bof());
    QCOMPARE(column(ds, "ID"), (QStringList{"3", "1", "12", "2"}));
    QVERIFY(ds.eof());
    ds.last();
    QCOMPARE(ds.recNo(), 3);
    // From the last record, 3, this steps back to record 2, whose ID is 12.
    ds.prior();
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 12);
}

void tst_dataset::filters_data()
{
    // The expected IDs follow the order of the records, since a filter leaves rows out but does
    // not sort. Text comparisons give the value in quotes, numeric ones without.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("like contains") << "NOME LIKE '%ad%'" << QStringList{"3"};
    QTest::newRow("like is case sensitive") << "NOME LIKE '%AD%'" << QStringList{};
    QTest::newRow("like starts") << "NOME LIKE 'M%'" << QStringList{"1"};
    QTest::newRow("like ends, quote doubled") << "NOME LIKE '%O''Neil'" << QStringList{"12"};
    QTest::newRow("like underscore") << "NOME LIKE 'M_sa'" << QStringList{"1"};
    QTest::newRow("integer equality") << "ID = 12" << QStringList{"12"};
    QTest::newRow("integer not text: 1 is not 12") << "ID = 1" << QStringList{"1"};
    // 200.0 and 99.99 pass, 10.5 does not, and ID 12 is left out because its VALOR is NULL.
    QTest::newRow("greater") << "VALOR > 50" << QStringList{"1", "2"};
    QTest::newRow("less or equal, NULL never passes") << "VALOR <= 100" << QStringList{"3", "2"};
    QTest::newRow("different") << "ID <> 3" << QStringList{"1", "12", "2"};
    QTest::newRow("negative number") << "VALOR > -1" << QStringList{"3", "1", "2"};
    QTest::newRow("text compared as text") << "NOME = 'Mesa'" << QStringList{"1"};
    // LIKE works on the text of the number, so 1 and 12 both match, whereas ID = 1 finds only the
    // first.
    QTest::newRow("integer with like is a text match") << "ID LIKE '1%'" << QStringList{"1", "12"};
}

void tst_dataset::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, ids);
    LoadedDataSet ds;
    ds.open();
    ds.setFilterText(filter);
    ds.setFiltered(true);
    QCOMPARE(column(ds, "ID"), ids);
    // Turning the filter off brings all four rows back, so filtering only hides them.
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), 4);
}

void tst_dataset::badFilterIsAnError()
{
    LoadedDataSet ds;
    ds.open();
    // Setting the text raises nothing while the filter is off; the error comes when it is turned
    // on. Here the value is no integer for ID, and in the second case LIKE has no pattern.
    ds.setFilterText("ID = 'abc'");
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setFiltered(true));
    ds.setFilterText("NOME LIKE");
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setFiltered(true));
}

void tst_dataset::ordering()
{
    LoadedDataSet ds;
    ds.open();
    ds.setIndexFieldNames("ID");
    QCOMPARE(column(ds, "ID"), (QStringList{"1", "2", "3", "12"}));  // numbers, not text
    ds.setIndexFieldNames("NOME");
    QCOMPARE(column(ds, "ID"), (QStringList{"2", "12", "3", "1"}));  // NULL first
    ds.setIndexFieldNames(QString());
    QCOMPARE(column(ds, "ID"), (QStringList{"3", "1", "12", "2"}));  // statement order again
}

void tst_dataset::findNearest()
{
    LoadedDataSet ds;
    ds.open();
    ds.setIndexFieldNames("ID");
    // With the keys in the order 1, 2, 3, 12, the search stops at the first one not below the
    // value: 4 lands on 12, and 2 is found exactly.
    QVERIFY(ds.findNearest({4}));
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 12);
    QVERIFY(ds.findNearest({2}));
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 2);
    // Still returns true although no key reaches 99, so the result alone does not say that the key
    // was found.
    QVERIFY(ds.findNearest({99}));  // beyond the last key: the last row
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 12);
    // Unlike findNearest(), locate() needs an exact match and reports a miss. It also searches a
    // field that is not the one ordered by.
    QVERIFY(ds.locate("NOME", "Mesa"));
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 1);
    QVERIFY(!ds.locate("NOME", "Sofá"));
}

void tst_dataset::closeDiscardsRows()
{
    LoadedDataSet ds;
    ds.open();
    ds.close();
    QVERIFY(!ds.active());
    // Closing drops the field definitions along with the rows, so fields must be looked up again
    // after reopening.
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.fieldCount(), 0);
    ds.open();
    QCOMPARE(ds.recordCount(), 4);  // reopened from the source, not from leftovers
}

void tst_dataset::editAndPost()
{
    LoadedDataSet ds;
    ds.open();
    // Outside edit() a field refuses to be written.
    QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName("NOME")->setValue("X"));
    ds.setRecNo(1);
    ds.edit();
    ds.fieldByName("NOME")->setValue("Mesa grande");
    // Given as text, but stored as a number in the ftFloat field: value() returns 250.0 after the
    // post.
    ds.fieldByName("VALOR")->setValue("250");
    // The field already shows the pending value before post().
    QCOMPARE(ds.fieldByName("NOME")->asString(), QString("Mesa grande"));
    ds.post();
    QCOMPARE(ds.value(1, 1).toString(), QString("Mesa grande"));
    QCOMPARE(ds.value(1, 2).toDouble(), 250.0);
    ds.edit();
    ds.fieldByName("NOME")->setValue("Outra");
    // Goes back to the last posted name, not to the one the row was loaded with.
    ds.cancel();
    QCOMPARE(ds.fieldByName("NOME")->asString(), QString("Mesa grande"));
}

void tst_dataset::gridModelFollowsAppendedRows()
{
    LoadedDataSet ds;
    DataSetModel model(&ds);
    // The tester checks every signal against rowCount() and fails the test on a mismatch.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.open();
    QCOMPARE(model.rowCount(), 4);
    // Created after open(), so the four rows loaded there are not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ds.append();
    ds.fieldByName("ID")->setValue(7);
    ds.post();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(4, 0), Qt::DisplayRole).toString(), QString("7"));

    DataSet packet;  // rows handed over as a fetched packet
    // A plain DataSet does not fill itself on opening, so the rows are put in first.
    fill(packet);
    packet.open();
    ds.moveRowsFrom(packet);
    QCOMPARE(model.rowCount(), 9);
    // One signal for the appended row and one for the whole packet, not one for each row moved.
    QCOMPARE(inserted.count(), 2);
    // Arguments 1 and 2 are the first and last new row. Five rows were there, so the four from the
    // packet take 5 to 8.
    QCOMPARE(inserted.at(1).at(1).toInt(), 5);
    QCOMPARE(inserted.at(1).at(2).toInt(), 8);
}

QTEST_APPLESS_MAIN(tst_dataset)
#include "tst_dataset.moc"
