/*
 * Checks how the connection module prepares database sessions: which parameters its main and
 * worker connections carry, what runs after a logon, and what happens when a session is lost. A
 * database written once into a temporary directory serves most tests, and each test builds its own
 * module on it or on a path that does not exist. Opening the main connection enables the role,
 * then sets the language settings and the company; small queries read the outcome back from the
 * session. The role password comes from the environment, so a test that needs another one changes
 * it for a limited scope around the connection attempt.
 */
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/installation_settings.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "embedded_db/database_writer.h"
#include "embedded_db/embedded_server.h"
#include "tests/support/error_of.h"
#include "tests/support/role_password_setting.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUserPassword = QStringLiteral("Senha_Do_Usuario_7");

// The first column of the first row of `sql` on `c`.
QVariant scalar(data::Connection &c, const QString &sql)
{
    data::Query q(&c);
    q.setSqlText(sql);
    q.open();
    // A query without rows gives an invalid QVariant. The value is taken out before the query goes
    // out of scope.
    return q.isEmpty() ? QVariant() : q.field(0)->value();
}

// Tells how far the session set-up got. Without the role the package is not visible and the query
// fails with PLS-00201; with the role but no company set the result is null; after the full set-up
// it is the company's number.
QVariant currentCompany(data::Connection &c)
{
    return scalar(c, QStringLiteral("SELECT ATRIO.PKG_ATRIO.GET_EMPRESA FROM DUAL"));
}

// True when the session's dates turn into text with the suite's format
// (ATRIO.SET_NLS_PARAMETERS ran), not with the server's default.
bool suiteDateFormat(data::Connection &c)
{
    // The anchors make the whole text match, so 01/02/2026 passes while a two-digit year or a
    // month name does not. Being static, the expression is compiled once.
    static const QRegularExpression ddmmyyyy(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    return ddmmyyyy.match(scalar(c, QStringLiteral("SELECT TO_CHAR(SYSDATE) FROM DUAL")).toString()).hasMatch();
}

// Enables the role by hand after a set-up that stopped early. Otherwise currentCompany would fail
// for want of the role, and a test could not see that the company was left unset. Call it after
// the scope of a changed role password has ended, since it reads the environment.
void enableRole(data::Connection &c)
{
    data::Query q(&c);
    q.setSqlText(QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + qEnvironmentVariable("ATRIO_ROLE_PASSWORD"));
    q.execSql();
}

QString sessionTimeZone(data::Connection &c)
{
    return scalar(c, QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL")).toString();
}

using test_support::errorOf;

// What the worker connection holds before its first connect. The order matters, because creation()
// compares the whole list, and workerOffline() counts from its size.
const QStringList kStoredWorkerParams = {
    "DriverName=Oracle", "DataBase=Database Name", "User_Name=user", "Password=", "RowsetSize=20", "BlobSize=-1",
    "ErrorResourceFile=", "Oracle TransIsolation=ReadCommited", "OS Authentication=False",
    "Multiple Transaction=False", "Trim Char=False"};

// Opens the worker connection the way a caller would; the database does not
// exist, so only the before-connect step does its work.
void connectWorker(TGlobal_Library &library)
{
    // A DbError is expected here and dropped; another kind of exception would still fail the test.
    // The parameters filled in before the attempt stay in place for the caller to examine.
    try {
        library.SQLconectionThreads->open();
    } catch (const data::DbError &) {
    }
    library.SQLconectionThreads->close();
}

} // namespace

class tst_U_Global_Library : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the shared database, set in initTestCase; the connection texts put "sqlite:" in
    // front of it.
    QString m_database;

    // A connection module whose main connection points at the fixture database.
    std::unique_ptr<TGlobal_Library> library(const QString &company, const QString &password = kUserPassword)
    {
        // The connection is returned closed, so a test can still change the mode or the role
        // password before the set-up runs.
        auto lib = std::make_unique<TGlobal_Library>();
        session::applyConnectionText(*lib->DBXConnection, {"sqlite:" + m_database, "teste", password, company});
        return lib;
    }

private slots:
    void initTestCase()
    {
        data::pinBrazilianPortuguese();
        // The user's own settings file must not stand in for a setting a test removes.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        m_database = m_dir.filePath("db");
        // The database takes its role password from the same variable the session set-up reads, so
        // the two agree unless a test changes the variable.
        auto w = embedded_db::DatabaseWriter::create(m_database, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
        w.addUser("TESTE", kUserPassword, {1, 2});
        // Written out before a test opens its first connection.
        w.commit();
    }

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
        // setProperty returns true just for a property declared in the class; for an unknown name
        // it would add a dynamic one and return false. The getter then shows that the value
        // reached the object.
        QVERIFY(library.setProperty("ePDVOFFLine", true));
        QVERIFY(library.ePDVOFFLine());
    }

    // The destructor has to reset the global pointer, or code that tests it for null would go on
    // to use a deleted module.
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
        // The password contains an equals sign on purpose: in "Password=senha=1" the first one
        // separates name from value and the rest belongs to the value.
        session::applyConnectionText(*library.DBXConnection,
                                     {"sqlite:/nao/existe", "demo", "senha=1", "12"});
        connectWorker(library);
        QStringList expected = library.DBXConnection->params().toStringList();
        // Online, the main connection's parameters replace the stored worker settings altogether,
        // so RowsetSize and the others are gone, and EnableBCD is added at the end.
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
    // Offline, the worker keeps its stored settings and gets its own driver entries and its own
    // user. From the main connection it takes the database and, when there is one, the company.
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
        // The stored entries are spelled "DataBase", "User_Name" and "Password". Names are matched
        // without regard to case, so these are the same entries overwritten, which the count at
        // the end confirms.
        QCOMPARE(p.value("DATABASE"), QStringLiteral("sqlite:/nao/existe"));
        QCOMPARE(p.value("USER_NAME"), QStringLiteral("ATRIO$PDV"));
        QCOMPARE(p.value("PASSWORD"), qEnvironmentVariable("ATRIO_PDV_PASSWORD"));
        // Without this check the comparison above would also pass with the variable unset, as both
        // sides would be empty.
        QVERIFY(!p.value("PASSWORD").isEmpty());
        // A missing entry and an empty one both read as empty text, so contains() is needed to
        // show that no entry is written without a company.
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

    void sessionSetUpBindsTheCompany_data()
    {
        QTest::addColumn<QString>("company");  // null: no "DEFAULT COMPANY" parameter
        QTest::addColumn<double>("expected");
        // The company text is read as a number in the pinned Brazilian format, and the whole text
        // must be valid: "12,5" gives 12.5, while "12.5" and "12a" give 0. Text that cannot be
        // read does not stop the logon.
        QTest::newRow("12") << "12" << 12.0;
        QTest::newRow("missing") << QString() << 0.0;
        QTest::newRow("not a number") << "doze" << 0.0;
        QTest::newRow("digits then text") << "12a" << 0.0;
        QTest::newRow("blanks around") << " 7 " << 7.0;
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("full stop is not the decimal separator") << "12.5" << 0.0;
        QTest::newRow("negative") << "-3" << -3.0;
    }
    void sessionSetUpBindsTheCompany()
    {
        QFETCH(QString, company);
        QFETCH(double, expected);
        auto lib = library(company);
        lib->DBXConnection->open();
        // Compared as a double because a fraction is kept, as in 12.5.
        QCOMPARE(currentCompany(*lib->DBXConnection).toDouble(), expected);
        QVERIFY(suiteDateFormat(*lib->DBXConnection));
    }

    void wrongUserPasswordIsRefused()
    {
        auto lib = library("12", "errada");
        const QString error = errorOf([&] { lib->DBXConnection->open(); });
        QVERIFY2(error.startsWith("ORA-01017"), qPrintable(error));
        QVERIFY(!lib->DBXConnection->connected());
    }

    // The server ends the session: the action that meets it says the
    // connection was lost; the next one connects again with the same
    // connection text and the session set-up (the company of DEFAULT COMPANY,
    // not the one chosen since).
    void lostConnectionReconnectsWithTheSessionSetUp_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("link cut") << "ORA-03113: fim de arquivo no canal de comunicação" << "ORA-03113";
        QTest::newRow("idle limit") << "ORA-02396: tempo máximo de inatividade excedido, favor conectar novamente"
                                    << "ORA-02396";
        QTest::newRow("killed by a DBA") << "ORA-00028: sua sessão foi cancelada" << "ORA-00028";
        QTest::newRow("not logged on") << "ORA-01012: não conectado" << "ORA-01012";
        QTest::newRow("TNS closed") << "ORA-12537: TNS:conexão fechada" << "ORA-12537";
        QTest::newRow("TNS contact lost") << "ORA-12547: TNS:contato perdido" << "ORA-12547";
        QTest::newRow("TNS read") << "ORA-12570: TNS:erro de leitura de pacote" << "ORA-12570";
        QTest::newRow("TNS write") << "ORA-12571: TNS:falha do gravador de pacote" << "ORA-12571";
        QTest::newRow("drained") << "ORA-25408: não é possível repetir com segurança a chamada" << "ORA-25408";
        // The first code in this message is not the one reported: the text is searched further,
        // and ORA-00028 on the second line marks the session as lost.
        QTest::newRow("behind another code") << "ORA-00603: sessão do servidor ORACLE finalizada\nORA-00028: sua sessão foi cancelada"
                                             << "ORA-00028";
    }
    void lostConnectionReconnectsWithTheSessionSetUp()
    {
        QFETCH(QString, message);
        QFETCH(QString, code);
        auto lib = library("2");
        data::Connection &c = *lib->DBXConnection;
        c.open();
        // Moves the session to company 1 while the connection text says 2. A later result of 2 can
        // then come just from a fresh set-up, not from a session that survived.
        lib->SetEmpresa(1);
        QCOMPARE(currentCompany(c).toInt(), 1);
        data::Query pending(&c);  // a statement of the session that goes
        pending.setSqlText(QStringLiteral("SELECT 1 FROM DUAL"));
        pending.open();

        embedded_db::endAllSessions(message);
        // The statement that meets the dead session fails and is not repeated on a new one, so the
        // caller learns that the session's state is gone.
        const QString error = errorOf([&] { currentCompany(c); });
        QVERIFY2(error.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida (%1)").arg(code)), qPrintable(error));
        QVERIFY(c.lost());

        // No open() here: running a query on a lost connection is what reconnects it, set-up
        // included.
        QCOMPARE(currentCompany(c).toInt(), 2);
        QVERIFY(suiteDateFormat(c));
        QVERIFY(c.connected());
        QVERIFY(!c.lost());
        QVERIFY(!pending.active());  // it went with its session
        // The query kept its SQL text and its connection, so it opens again in the new session
        // without further preparation.
        pending.open();
        QCOMPARE(pending.field(0)->asInteger(), 1);
    }

    // A reconnection that fails leaves the connection closed and still lost:
    // each action tries once more.
    void failedReconnectionIsTriedAgainByTheNextAction()
    {
        auto lib = library("2");
        data::Connection &c = *lib->DBXConnection;
        c.open();
        embedded_db::endAllSessions();
        // The first action after the cut uses up the loss message; the attempts to reconnect begin
        // with the next one.
        QVERIFY(!errorOf([&] { currentCompany(c); }).isEmpty());
        {
            // In force to the end of the block, so the logon of the reconnection succeeds and its
            // role statement is refused.
            RolePasswordSetting wrong("SENHAERRADA0000000000000000001");
            const QString error = errorOf([&] { currentCompany(c); });
            QVERIFY2(error.endsWith(QStringLiteral("(ORA-01979)")), qPrintable(error));
            // A reconnection whose set-up fails is closed again. A plain open() differs: it leaves
            // the connection open, as failingRoleStatementStopsTheSetUp shows.
            QVERIFY(!c.connected());
            QVERIFY(c.lost());
        }
        // With the right password back, the same action reconnects and sets the company from the
        // connection text.
        QCOMPARE(currentCompany(c).toInt(), 2);
        QVERIFY(!c.lost());
    }

    // The set-up runs in order and stops at its first failure. The role comes first, so the steps
    // after it are not run.
    void failingRoleStatementStopsTheSetUp()
    {
        auto lib = library("12");
        {
            RolePasswordSetting wrong("SENHAERRADA0000000000000000001");
            const QString error = errorOf([&] { lib->DBXConnection->open(); });
            // The wrong role password is told as the setting to correct, with the server's code.
            QVERIFY2(error.startsWith("Não foi possível ativar a função ATRIO_USER: a senha da função"), qPrintable(error));
            QVERIFY2(error.contains("ATRIO_ROLE_PASSWORD") && error.endsWith("(ORA-01979)"), qPrintable(error));
            // The message names the setting but must not repeat the password in it.
            QVERIFY2(!error.contains("SENHAERRADA"), qPrintable(error));
        }
        // open() reported an error, yet the logon itself had succeeded, so the session is there.
        // Callers cannot take an exception from open() to mean a closed connection.
        QVERIFY(lib->DBXConnection->connected());
        // Neither the language settings nor the company were set.
        enableRole(*lib->DBXConnection);
        // Null, not an error: the role enabled above makes the package visible, and no company was
        // set in it.
        QVERIFY(currentCompany(*lib->DBXConnection).isNull());
        QVERIFY(!suiteDateFormat(*lib->DBXConnection));
    }

    void unusableRolePasswordSetting_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << "não está configurada";
        // The password becomes part of the SET ROLE text, so characters that could end it or add
        // to the statement are refused before it is sent.
        QTest::newRow("would change the statement") << QByteArray("X; DROP ROLE ATRIO_USER") << "não permitidos";
        QTest::newRow("quote") << QByteArray("ABC'DEF") << "não permitidos";
        QTest::newRow("double quote, which would end the quoted password") << QByteArray("ABC\" OR \"X") << "não permitidos";
    }
    void unusableRolePasswordSetting()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, error);
        // With the variable empty, the set-up can still find a role password in the machine's
        // settings file, and the expected error would not come up. The user's own file was already
        // ruled out in initTestCase.
        if (setting.isEmpty() && QFileInfo::exists(session::installationSettingsFiles().constFirst()))
            QSKIP("the machine's settings file gives a role password");
        auto lib = library("12");
        {
            RolePasswordSetting unusable(setting);
            const QString message = errorOf([&] { lib->DBXConnection->open(); });
            QVERIFY2(message.contains(error), qPrintable(message));
            // An empty setting is left out because contains() is true for an empty text. For the
            // others the message must not quote the refused value.
            QVERIFY(setting.isEmpty() || !message.contains(QString::fromUtf8(setting)));
        }
        QVERIFY(lib->DBXConnection->connected());
        enableRole(*lib->DBXConnection);
        QVERIFY(currentCompany(*lib->DBXConnection).isNull());
    }

    // The set-up leaves the session's time zone as the logon made it (the
    // tests' local zone is three hours behind UTC): the server's own code
    // keeps the zone the language settings give it.
    void setUpKeepsTheSessionTimeZone()
    {
        auto lib = library("12");
        lib->DBXConnection->open();
        // This check and the next prove that the set-up ran to its end; otherwise an unchanged
        // time zone would say nothing.
        QVERIFY(suiteDateFormat(*lib->DBXConnection));
        QCOMPARE(currentCompany(*lib->DBXConnection).toInt(), 12);
        QCOMPARE(sessionTimeZone(*lib->DBXConnection), QStringLiteral("-03:00"));
    }

    // The statement quotes the password, so one that Oracle would refuse
    // unquoted (starting with a digit, as generated ones may) opens the role.
    void rolePasswordStartingWithADigit()
    {
        const QString rolePassword = QStringLiteral("7A3C0S5W9P5X7Y8F9R1P7Y0Z9O3D6");
        // A database of its own, because the role password is fixed when the database is written.
        const QString database = m_dir.filePath("db-digit");
        {
            auto w = embedded_db::DatabaseWriter::create(database, rolePassword, 1000);
            w.addUser("TESTE", kUserPassword, {12});
            w.commit();
        }
        // Declared before the module, so the setting is still in force when the connection opens
        // and until the module is destroyed.
        RolePasswordSetting digit(rolePassword.toUtf8());
        TGlobal_Library lib;
        session::applyConnectionText(*lib.DBXConnection, {"sqlite:" + database, "teste", kUserPassword, "12"});
        lib.DBXConnection->open();
        QCOMPARE(currentCompany(*lib.DBXConnection).toDouble(), 12.0);
        QVERIFY(suiteDateFormat(*lib.DBXConnection));
    }

    // SetEmpresa changes the company in the current session and leaves the parameters alone. After
    // closing and opening again, the set-up returns from 5 to the 12 of "DEFAULT COMPANY".
    void setEmpresaLastsUntilTheNextSession()
    {
        auto lib = library("12");
        lib->DBXConnection->open();
        lib->SetEmpresa(5);
        QCOMPARE(currentCompany(*lib->DBXConnection).toDouble(), 5.0);
        lib->DBXConnection->close();
        lib->DBXConnection->open();
        QCOMPARE(currentCompany(*lib->DBXConnection).toDouble(), 12.0);
        QCOMPARE(lib->DBXConnection->params().value("DEFAULT COMPANY"), QStringLiteral("12"));
    }

    void setEmpresaNeedsAnOpenConnection()
    {
        auto lib = library("12");
        // Fails with an error; it does not open the connection by itself.
        QVERIFY(!errorOf([&] { lib->SetEmpresa(5); }).isEmpty());
    }

    void offlineModeSkipsTheSetUp()
    {
        auto lib = library("12");
        lib->setePDVOFFLine(true);
        lib->DBXConnection->open();
        const QString error = errorOf([&] { currentCompany(*lib->DBXConnection); });
        // The logon works but the role is not enabled, so the server does not know the package
        // name.
        QVERIFY2(error.contains("PLS-00201"), qPrintable(error));
    }

    void workerSessionGetsNoSetUpUnlessAsked()
    {
        auto lib = library("12");
        data::Connection &worker = *lib->SQLconectionThreads;
        // The worker needs no connection text of its own: its before-connect step copies the main
        // connection's.
        worker.open();
        QVERIFY(errorOf([&] { currentCompany(worker); }).contains("PLS-00201"));
        // The module does not run this handler by itself on connecting. Code that needs the role
        // and the company in a worker session has to call it after opening.
        lib->SQLconectionThreadsAfterConnect(&worker);
        QCOMPARE(currentCompany(worker).toDouble(), 12.0);
        QVERIFY(suiteDateFormat(worker));
    }
};

// These tests show no windows, so a QCoreApplication is enough and they run without a display.
QTEST_GUILESS_MAIN(tst_U_Global_Library)
#include "tst_U_Global_Library.moc"
