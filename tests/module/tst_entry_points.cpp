// The entry points of the built library in a process without an application
// object, as the suite's hosts are: the module creates its own. The slots run
// in declaration order and follow one host session from load to LibExit.

#include "loaded_module.h"
#include "embedded_db/database_writer.h"
#include "tests/support/role_password_setting.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Set as the role password in failingRoleStatementReachesTheHost and searched for in
// noPasswordWasWritten, so both slots must use this one constant.
const QByteArray kWrongRolePassword = "SENHAERRADA0000000000000000001";

} // namespace

// One LoadedModule serves all the slots, and a slot starts from the connection the one before it
// left. Moving a slot changes what it tests: callsBeforeDBSyncXE needs a module that never
// connected, and everything after libExitReleasesEverything sees a released one.
class tst_entry_points : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_database = m_dir.filePath("db");
        // The role password comes from the environment, so the variable must be set for the run. A
        // session opened with another value is the case of failingRoleStatementReachesTheHost.
        auto w = embedded_db::DatabaseWriter::create(m_database, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
        w.addUser("TESTE", "Segredo_1", {1, 2});
        w.addUser("JOAO", QString::fromUtf8("Ação_2"), {1});
        w.commit();
        m_module = std::make_unique<LoadedModule>();
        QVERIFY2(!QCoreApplication::instance(), "the module created an application object at load");
    }

    void callsBeforeDBSyncXE()
    {
        const QString setEmpresa = m_module->SetEmpresa(1);
        QVERIFY2(setEmpresa.contains("DBSyncXE"), qPrintable(setEmpresa));
        const QString report = m_module->Ex_F_RRelacaoBens(1);
        QVERIFY2(report.contains("DBSyncXE"), qPrintable(report));
        // A refused call must return before the module creates its application object; once a
        // later slot has caused one to exist, this can no longer be checked.
        QVERIFY(!QCoreApplication::instance());
    }

    void unknownDatabase_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing folder") << QByteArray("SERVER NAME=sqlite:/nao/existe\r\nUSER NAME=demo\r\nPASSWORD=Segredo_1\r\n")
                                        << "ORA-12154";
        // The database's message reaches the user whole, whatever the password.
        QTest::newRow("one-letter password")
            << QByteArray("SERVER NAME=sqlite:/nao/existe\r\nUSER NAME=demo\r\nPASSWORD=n\r\n")
            << "ORA-12154: TNS:não foi possível resolver o identificador de conexão especificado (/nao/existe)";
        // The key is written with an underscore instead of a space, so it does not count as SERVER
        // NAME and the text names no database.
        QTest::newRow("no server name") << QByteArray("SERVER_NAME=sqlite:/nao/existe\r\nPASSWORD=Segredo_1")
                                        << "O banco de dados da conexão não foi informado";
        QTest::newRow("empty connection text") << QByteArray("") << "O banco de dados da conexão não foi informado";
    }
    void unknownDatabase()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const QString message = m_module->DBSyncXE(text);
        QVERIFY2(!message.isEmpty() && message.contains(error), qPrintable(message));
        // Segredo_1 is the password in two of the rows, so an error that quoted the connection
        // text would be caught here.
        QVERIFY2(!message.contains("Segredo_1"), qPrintable(message));
        // The connection did not open, so the calls that need it still refuse.
        QVERIFY(m_module->SetEmpresa(1).contains("DBSyncXE"));
    }

    void nullConnectionTextIsAnError()
    {
        // Only the presence of a message is checked, not its wording. The slots that follow go on
        // with the same module, so the call must also leave it usable.
        QVERIFY(!m_module->DBSyncXENull().isEmpty());
    }

    void wrongPassword()
    {
        const QString error = m_module->DBSyncXE(connectionText("TESTE", "Segredo_errado"));
        QVERIFY2(error.startsWith("ORA-01017"), qPrintable(error));
        // The common beginning of the right and the wrong password is searched for, so neither may
        // appear.
        QVERIFY(!error.contains("Segredo"));
        QVERIFY(m_module->SetEmpresa(1).contains("DBSyncXE"));
        // A one-letter password leaves the message as the database wrote it.
        QCOMPARE(m_module->DBSyncXE(connectionText("TESTE", "o")), QString("ORA-01017: nome do usuário/senha inválido; logon negado"));
    }

    void connectAndSwitchCompany()
    {
        QCOMPARE(m_module->DBSyncXE(connectionText("TESTE", "Segredo_1", "1")), QString());
        QCOMPARE(m_module->SetEmpresa(2), QString());
        // Company 0 is not in the list {1, 2} given to addUser for TESTE, yet the call is expected
        // to succeed.
        QCOMPARE(m_module->SetEmpresa(0), QString());
    }

    void secondDBSyncXEReconnectsWithTheNewValues()
    {
        // The session of connectAndSwitchCompany is still open here, so this call replaces a
        // session instead of opening the first one.
        QCOMPARE(m_module->DBSyncXE(connectionText("TESTE", "Segredo_1", "2")), QString());
        // New values that the server refuses: the session of the first call is gone.
        QVERIFY(m_module->DBSyncXE(connectionText("OUTRO", "Segredo_1")).startsWith("ORA-01017"));
        QVERIFY(m_module->SetEmpresa(1).contains("DBSyncXE"));
    }

    void windows1252ConnectionText()
    {
        // E7 and E3 are ç and ã in Windows-1252 and do not form valid UTF-8 here, so the logon
        // works only if the module decodes the text as Windows-1252. The text also ends its lines
        // with a lone CR and gives the user in lower case, though it was added as JOAO.
        const QByteArray text = "SERVER NAME=sqlite:" + QFile::encodeName(m_database) +
                                "\rUSER NAME=joao\rPASSWORD=A\xE7\xE3o_2\r";
        QCOMPARE(m_module->DBSyncXE(text), QString());
        QCOMPARE(m_module->SetEmpresa(1), QString());
    }

    void failingRoleStatementReachesTheHost()
    {
        {
            // The inner block limits the wrong password to this one connection; the last DBSyncXE
            // of the slot must find the right one again.
            RolePasswordSetting wrong(kWrongRolePassword);
            const QString error = m_module->DBSyncXE(connectionText("TESTE", "Segredo_1", "1"));
            QVERIFY2(error.startsWith("Não foi possível ativar a função ATRIO_USER") && error.contains("(ORA-"), qPrintable(error));
            QVERIFY2(!error.contains(QString::fromLatin1(kWrongRolePassword)), qPrintable(error));
        }
        // The session stayed open, without the role: the server refuses the company switch.
        const QString error = m_module->SetEmpresa(1);
        QVERIFY2(error.contains("PLS-00201"), qPrintable(error));
        QCOMPARE(m_module->DBSyncXE(connectionText("TESTE", "Segredo_1", "1")), QString());
    }

    void moduleCreatedItsApplicationObject()
    {
        QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
        const QWidgetList windows = QApplication::topLevelWidgets();
        // The module's own window is recognised by its object name. It exists but, like the other
        // top-level windows, must stay hidden from the host's user.
        QVERIFY(std::any_of(windows.begin(), windows.end(),
                            [](QWidget *w) { return w->objectName() == QLatin1String("Application"); }));
        for (QWidget *w : windows) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void libExitReleasesEverything()
    {
        QCOMPARE(m_module->LibExit(), QString());
        QVERIFY2(!QCoreApplication::instance(), "the module's application object outlived LibExit");
    }

    void libExitTwiceIsHarmless()
    {
        QCOMPARE(m_module->LibExit(), QString());
    }

    void callsAfterLibExit()
    {
        // DBSyncXE is in the list although it needs no earlier connection: after LibExit it must
        // refuse too, and not create a new application object.
        for (const QString &message :
             {m_module->DBSyncXE("SERVER NAME=sqlite:/x"), m_module->SetEmpresa(1), m_module->Ex_F_RRelacaoBens(0)})
            QVERIFY2(message.contains("LibExit"), qPrintable(message));
        QVERIFY(!QCoreApplication::instance());
    }

    void lastErrorIsEmptyAfterASuccess()
    {
        // The failing call puts a text in the last error first; without it, the check after
        // LibExit would pass even if a success cleared nothing.
        QVERIFY(!m_module->SetEmpresa(1).isEmpty());
        QCOMPARE(m_module->LibExit(), QString());
        QCOMPARE(QByteArray(m_module->lastErrorPointer()), QByteArray());
    }

    void noPasswordWasWritten()
    {
        const QByteArray &out = m_module->output();
        // JOAO's password is searched for in UTF-8 and in Windows-1252, since it could be written
        // before or after decoding. "Segredo" covers both Segredo_1 and Segredo_errado.
        for (const QByteArray &secret : {QByteArray("Segredo"), QString::fromUtf8("Ação_2").toUtf8(), QByteArray("A\xE7\xE3o_2"),
                                         kWrongRolePassword, qgetenv("ATRIO_ROLE_PASSWORD")})
            QVERIFY2(!out.contains(secret), out.constData());
        // Nothing in the module writes to the activity log beside the host program.
        const QString exeDir = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
        QVERIFY(!QFileInfo::exists(exeDir + "/LogPDV"));
    }

private:
    // Values are joined as raw bytes, without conversion or escaping. An empty company leaves the
    // DEFAULT COMPANY line out altogether; "1" adds "DEFAULT COMPANY=1" and CR LF at the end.
    QByteArray connectionText(const QByteArray &user, const QByteArray &password, const QByteArray &company = {}) const
    {
        QByteArray text = "SERVER NAME=sqlite:" + QFile::encodeName(m_database) + "\r\nUSER NAME=" + user +
                          "\r\nPASSWORD=" + password + "\r\n";
        if (!company.isEmpty()) text += "DEFAULT COMPANY=" + company + "\r\n";
        return text;
    }

    // Declared before m_module, so it is destroyed after it: the database folder is removed only
    // once the module object is gone.
    QTemporaryDir m_dir;
    QString m_database;
    std::unique_ptr<LoadedModule> m_module;
};

int main(int argc, char **argv)
{
    // No application object: the host leaves that to the module.
    tst_entry_points test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_points.moc"
