// Rows beyond the window: read back equal, typed and in order across the
// window's edge; the temporary file private and gone; a clear error when it
// cannot be made.
#include "data/dataset.h"
#include "tests/support/temp_folder.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/row_store.h"

#include <QtTest>

using namespace data;

namespace {

using test_support::openFilesIn;
using test_support::TempFolder;

// Checks that rows kept beyond a memory window come back unchanged from a temporary file, first on
// RowStore itself and then through a DataSet that loads the same rows. sampleRow(n) computes a row
// from its number, so the expected content can be rebuilt at any time without keeping a copy. The
// definitions here must stay in the order of the values in sampleRow. Tests point the temporary
// folder at m_dir and set the window before opening, and count the open files to see that none
// outlives its owner.
const QVector<FieldDef> kDefs = {{"ID", ftInteger},   {"CODIGO", ftLargeint}, {"NOME", ftString, 60},
                                 {"VALOR", ftFloat},  {"AQUISICAO", ftTimeStamp}, {"FOTO", ftBlob}};

// Row n: every column type, NULL in turn, numbers with decimals that binary
// cannot hold exactly, accented text, dates across a daylight-saving change.
QVector<QVariant> sampleRow(int n)
{
    // The 64-bit column starts at nine billion, beyond 32 bits, and the blob has 0 to 4 bytes, so
    // empty ones occur too.
    QVector<QVariant> row{n,
                          qlonglong(9'000'000'000LL + n),
                          QStringLiteral("Bem nº %1 – cadeira giratória \"ç\"").arg(n),
                          n * 1234.56 + 0.1 + 0.2,
                          naiveDateTime(QDate(2018, 11, 4).addDays(n % 3), QTime(n % 24, 0)),
                          QByteArray(n % 5, char(n))};
    // The index runs from 1 to 5, so ID is never NULL; row 2, for example, loses VALOR in column
    // 3.
    row[1 + n % 5] = QVariant();  // a NULL in every column but the first, in turn
    // As a variant a null QString is still valid, unlike the QVariant() above, so this is a text
    // without characters and not a NULL. It comes second on purpose: in row 21 both lines hit NOME
    // and the text wins.
    if (n % 7 == 0) row[2] = QString();
    return row;
}

class LoadedDataSet : public DataSet {
public:
    int rows = 0;
    bool failAtEnd = false;

protected:
    void doOpen() override
    {
        // The fields must exist before the first row is appended.
        setFieldDefs(kDefs);
        for (int n = 0; n < rows; ++n) appendRow(sampleRow(n));
        // Thrown after all rows are appended, so with more rows than the window the temporary file
        // is already in use when the open fails.
        if (failAtEnd) throw DbError(QStringLiteral("falha simulada"));
    }
};

void compareRow(const QVector<QVariant> &got, const QVector<QVariant> &expected, int n)
{
    QCOMPARE(got.size(), expected.size());
    for (int c = 0; c < got.size(); ++c) {
        const QString where = QStringLiteral("linha %1, coluna %2").arg(n).arg(c);
        QVERIFY2(got[c].isNull() == expected[c].isNull() || (!got[c].isValid() && !expected[c].isValid()), qPrintable(where));
        // A NULL must come back as an invalid variant, without a type; there is then nothing more
        // to compare.
        if (!expected[c].isValid() || expected[c].isNull()) {
            QVERIFY2(!got[c].isValid(), qPrintable(where));
            continue;
        }
        // The type is checked apart from the value because QVariant converts between numeric types
        // when comparing: an int 5 equals a 64-bit 5.
        QVERIFY2(got[c].typeId() == expected[c].typeId(), qPrintable(where));
        QVERIFY2(got[c] == expected[c], qPrintable(where + ": " + got[c].toString() + " <> " + expected[c].toString()));
        // Equality of QDateTime compares moments, so a value whose time specification changed
        // could still be equal.
        if (got[c].typeId() == QMetaType::QDateTime)
            QVERIFY2(got[c].toDateTime().timeSpec() == expected[c].toDateTime().timeSpec(), qPrintable(where));
    }
}

} // namespace

class tst_row_store : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixed before the tests so that texts and formats do not depend on the machine's locale.
        pinBrazilianPortuguese();
        QVERIFY(m_dir.isValid());
    }
    // The default window is shared by the whole process. QTest calls this after each test, failed
    // ones included, so a small window does not carry over.
    void cleanup() { RowStore::setDefaultWindow(m_defaultWindow); }

    void rowsReadBackEqualAndInOrder_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("rows");
        QTest::newRow("all in memory") << 4096 << 50;
        // Eight rows in a window of eight must not create a file; the ninth, in the next row,
        // must.
        QTest::newRow("exactly the window") << 8 << 8;
        QTest::newRow("one past the window") << 8 << 9;
        QTest::newRow("window of one row") << 1 << 40;
        // 1003 is no multiple of 10, so the last stretch is only partly filled.
        QTest::newRow("many blocks") << 10 << 1003;
    }
    void rowsReadBackEqualAndInOrder()
    {
        QFETCH(int, window);
        QFETCH(int, rows);
        // Declared before the store and therefore destroyed after it, so the folder setting
        // outlasts the file.
        TempFolder tmp(m_dir.path());
        RowStore store(window);
        for (int n = 0; n < rows; ++n) store.append(sampleRow(n));
        QCOMPARE(store.size(), rows);
        QCOMPARE(store.usesFile(), rows > window);
        // forwards, backwards, then jumping about: most rows come from the file
        for (int n = 0; n < rows; ++n) compareRow(store.at(n), sampleRow(n), n);
        for (int n = rows - 1; n >= 0; --n) compareRow(store.at(n), sampleRow(n), n);
        // The stride scatters the reads: with 50 rows, n = 7 reads row 9 and n = 14 reads row 18.
        for (int n = 0; n < rows; n += 7) compareRow(store.at((n * 37) % rows), sampleRow((n * 37) % rows), n);
        QVERIFY(QDir(m_dir.path()).isEmpty());  // the file has no name
    }

    void changedRowsSurviveLeavingMemory()
    {
        TempFolder tmp(m_dir.path());
        RowStore store(4);
        for (int n = 0; n < 20; ++n) store.append(sampleRow(n));
        QVector<QVariant> changed = sampleRow(100);
        // Row 100's content differs from row 2's in ID and in which column is NULL, so a stale
        // copy would be noticed.
        store.replace(2, changed);
        // Reading from the far end pushes the changed block out, so the next loop sees what was
        // written to the file and not what was left in memory.
        for (int n = 19; n >= 0; --n) store.at(n);  // row 2's block leaves memory and comes back
        for (int n = 0; n < 20; ++n) compareRow(store.at(n), n == 2 ? changed : sampleRow(n), n);
    }

    void dataSetFieldsByNameAcrossTheWindow()
    {
        TempFolder tmp(m_dir.path());
        // Has to precede the opening of the data set; 57 rows then spread over many windows of 6.
        RowStore::setDefaultWindow(6);
        LoadedDataSet ds;
        ds.rows = 57;
        ds.open();
        QCOMPARE(ds.recordCount(), 57);
        int n = 0;
        for (ds.first(); !ds.eof(); ds.next(), ++n) {
            const QVector<QVariant> expected = sampleRow(n);
            // The names differ in letter case from the definitions, since fields are found
            // regardless of case.
            QCOMPARE(ds.fieldByName("id")->asInteger(), n);
            // The expected NULL is put as a plain QVariant(), while the text without characters is
            // compared as it is.
            QCOMPARE(ds.fieldByName("Nome")->value(), expected[2].isValid() ? expected[2] : QVariant());
            QCOMPARE(ds.fieldByName("VALOR")->isNull(), !expected[3].isValid());
            if (expected[3].isValid()) QCOMPARE(ds.fieldByName("VALOR")->asFloat(), expected[3].toDouble());
            QCOMPARE(ds.fieldByName("AQUISICAO")->asDateTime(), expected[4].toDateTime());
        }
        QCOMPARE(n, 57);
        // ordering and filtering read every row again
        ds.setIndexFieldNames("VALOR");
        // Row 0 has the smallest value, about 0.3, so -1 lies below them all. The values grow with
        // the row number, which allows a strict comparison; NULLs are skipped wherever the order
        // puts them.
        double previous = -1;
        int withValue = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            if (ds.fieldByName("VALOR")->isNull()) continue;
            QVERIFY(ds.fieldByName("VALOR")->asFloat() > previous);
            previous = ds.fieldByName("VALOR")->asFloat();
            ++withValue;
        }
        QCOMPARE(withValue, 46);  // rows 2, 7, ..., 52 have no value
        ds.setIndexFieldNames({});
        ds.setFilterText("ID >= 50");
        ds.setFiltered(true);
        // IDs 50 to 56 pass the filter.
        QCOMPARE(ds.recordCount(), 7);
        ds.last();
        QCOMPARE(ds.fieldByName("ID")->asInteger(), 56);
        // an edit of a row whose block has left memory
        ds.setFiltered(false);
        // Record numbers start at 1, so this is the row with ID 0, read long ago and no longer in
        // memory.
        ds.setRecNo(1);
        ds.edit();
        ds.fieldByName("NOME")->setValue("Trocado");
        ds.post();
        // Walking back from the last record replaces the blocks in memory, so the edited name has
        // to be read again.
        for (ds.last(); !ds.bof(); ds.prior()) ds.fieldByName("ID")->asInteger();
        ds.setRecNo(1);
        QCOMPARE(ds.fieldByName("NOME")->asString(), QString("Trocado"));
        // The folder shows no entry for the file, so it is counted among the process's open files.
        QCOMPARE(openFilesIn(m_dir.path()), 1);
        ds.close();
        QCOMPARE(openFilesIn(m_dir.path()), 0);
        QVERIFY(QDir(m_dir.path()).isEmpty());
    }

    void fileGoneAfterAFailedOpen()
    {
        TempFolder tmp(m_dir.path());
        RowStore::setDefaultWindow(4);
        LoadedDataSet ds;
        ds.rows = 100;
        ds.failAtEnd = true;
        QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
        QVERIFY(!ds.active());
        // The data set still exists here, so the failed open itself must have released the file,
        // not the destructor.
        QCOMPARE(openFilesIn(m_dir.path()), 0);
        QVERIFY(QDir(m_dir.path()).isEmpty());
        // and the data set opens cleanly afterwards
        ds.failAtEnd = false;
        ds.open();
        QCOMPARE(ds.recordCount(), 100);
        ds.last();
        QCOMPARE(ds.fieldByName("ID")->asInteger(), 99);
    }

    void unwritableTempFolderIsAClearError()
    {
        // a folder below a plain file cannot be made, not even by root
        const QString blocker = m_dir.filePath("arquivo");
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A path below the plain file can never become a folder, so making the temporary file is
        // bound to fail.
        TempFolder tmp(blocker + "/sub");
        RowStore::setDefaultWindow(4);
        LoadedDataSet ds;
        // Shows that the bad folder does no harm while the rows fit the window of 4; the same data
        // set fails below with 50.
        ds.rows = 4;  // fits: no file needed
        ds.open();
        QCOMPARE(ds.recordCount(), 4);
        ds.close();
        ds.rows = 50;
        // Caught by hand because the message is checked as well as the type: it must name the
        // folder that could not be used.
        try {
            ds.open();
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith("Não foi possível guardar as linhas da consulta no arquivo temporário"),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(blocker + "/sub"), qPrintable(e.message()));
        }
        QVERIFY(!ds.active());
        // m_dir serves all the tests, and others check that it is empty, so the file must not
        // stay.
        QFile::remove(blocker);
    }

private:
    QTemporaryDir m_dir;
    // Read when the test object is built, before a test can change it, so cleanup() restores the
    // real default.
    const int m_defaultWindow = RowStore::defaultWindow();
};

QTEST_GUILESS_MAIN(tst_row_store)
#include "tst_row_store.moc"
