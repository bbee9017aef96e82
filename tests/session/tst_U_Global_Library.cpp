#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "data/db_error.h"
#include "data/format_settings.h"

#include <QtTest>

namespace {

const QStringList kStoredWorkerParams = {
    "DriverName=Oracle", "DataBase=Database Name", "User_Name=user", "Password=", "RowsetSize=20", "BlobSize=-1",
    "ErrorResourceFile=", "Oracle TransIsolation=ReadCommited", "OS Authentication=False",
    "Multiple Transaction=False", "Trim Char=False"};

// Opens the worker connection the way a caller would; the database does not
// exist, so only the before-connect step does its work.
void connectWorker(TGlobal_Library &library)
{
    try {
        library.SQLconectionThreads->open();
    } catch (const data::DbError &) {
    }
    library.SQLconectionThreads->close();
}

} // namespace

class TestGlobalLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }

    void creation()
    {
        TGlobal_Library library;
        QCOMPARE(library.objectName(), QStringLiteral("Global_Library"));
        QCOMPARE(library.findChild<data::Connection *>("DBXConnection"), library.DBXConnection);
        QCOMPARE(library.findChild<data::Connection *>("SQLconectionThreads"), library.SQLconectionThreads);
        QCOMPARE(library.DBXConnection->connectionName(), QStringLiteral("OracleConnection"));
        QCOMPARE(library.SQLconectionThreads->connectionName(), QStringLiteral("OracleConnection"));
        QVERIFY(library.DBXConnection->mappingRules());
        QVERIFY(!library.DBXConnection->loginPrompt());
        QVERIFY(!library.SQLconectionThreads->loginPrompt());
        QVERIFY(!library.DBXConnection->connected());
        QVERIFY(!library.SQLconectionThreads->connected());
        QCOMPARE(library.DBXConnection->params().toStringList(), QStringList{"DriverID=Ora"});
        QCOMPARE(library.SQLconectionThreads->params().toStringList(), kStoredWorkerParams);
        QCOMPARE(library.property("ePDVOFFLine"), QVariant(false));
        QVERIFY(library.setProperty("ePDVOFFLine", true));
        QVERIFY(library.ePDVOFFLine());
    }

    void instanceReferenceIsClearedOnDestruction()
    {
        auto *library = new TGlobal_Library;
        Global_Library = library;
        delete library;
        QCOMPARE(Global_Library, nullptr);
    }

    void workerCopiesTheMainConnection()
    {
        TGlobal_Library library;
        session::applyConnectionText(*library.DBXConnection,
                                     {"sqlite:/nao/existe", "demo", "senha=1", "12"});
        connectWorker(library);
        QStringList expected = library.DBXConnection->params().toStringList();
        expected << "EnableBCD=False";
        QCOMPARE(library.SQLconectionThreads->params().toStringList(), expected);
        QCOMPARE(expected, (QStringList{"DriverID=Ora", "Database=sqlite:/nao/existe", "User_Name=demo",
                                        "Password=senha=1", "DEFAULT COMPANY=12", "EnableBCD=False"}));
    }

    void workerOffline_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("with company") << "12";
        QTest::newRow("without company") << "";
    }
    void workerOffline()
    {
        QFETCH(QString, company);
        TGlobal_Library library;
        library.setePDVOFFLine(true);
        session::applyConnectionText(*library.DBXConnection, {"sqlite:/nao/existe", "demo", "x", company});
        connectWorker(library);
        const data::ConnectionParams &p = library.SQLconectionThreads->params();
        QCOMPARE(p.value("DriverName"), QStringLiteral("Oracle (Core Lab)"));
        QCOMPARE(p.value("ConnectionName"), QStringLiteral("Oracle (Core Lab)"));
        QCOMPARE(p.value("LibraryName"), QStringLiteral("dbexpoda.dll"));
        QCOMPARE(p.value("GetDriverFunc"), QStringLiteral("getSQLDriverORA"));
        QCOMPARE(p.value("DATABASE"), QStringLiteral("sqlite:/nao/existe"));
        QCOMPARE(p.value("USER_NAME"), QStringLiteral("ATRIO$PDV"));
        QCOMPARE(p.value("PASSWORD"), qEnvironmentVariable("ATRIO_PDV_PASSWORD"));
        QVERIFY(!p.value("PASSWORD").isEmpty());
        QCOMPARE(p.contains("DEFAULT COMPANY"), !company.isEmpty());
        QCOMPARE(p.value("DEFAULT COMPANY"), company);
        QCOMPARE(p.value("EnableBCD"), QStringLiteral("False"));
        // The stored settings stay; the main connection's own are not copied.
        QCOMPARE(p.value("RowsetSize"), QStringLiteral("20"));
        QCOMPARE(p.value("Trim Char"), QStringLiteral("False"));
        QVERIFY(!p.contains("DriverID"));
        // Three new driver names, the company when there is one, and EnableBCD.
        QCOMPARE(p.count(), kStoredWorkerParams.size() + 3 + (company.isEmpty() ? 0 : 1) + 1);
    }
};

QTEST_GUILESS_MAIN(TestGlobalLibrary)
#include "tst_U_Global_Library.moc"
