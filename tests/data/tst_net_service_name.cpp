// What the installation check reads of a net service name: Easy Connect texts
// and descriptors need no tnsnames.ora; the entries a tnsnames.ora defines;
// the folders it is looked for in.
#include "data/net_service_name.h"

#include <QtTest>

// Checks how a net service name is judged before any connection: whether it carries its own
// address, whether the text of a tnsnames.ora defines it, and in which folders that file is looked
// for. The three parts are independent, and each pairs a data slot with a slot that calls the
// functions under test. The first two work on strings alone; the folder test also changes process
// environment variables, which it clears again at its end.
class tst_net_service_name : public QObject {
    Q_OBJECT
private slots:
    void easyConnect_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("easyConnect");
        QTest::newRow("alias") << "ATRIO" << false;
        // Dots alone do not make an address; the Easy Connect rows below all have a slash.
        QTest::newRow("alias with a domain") << "ATRIO.EMPRESA.COM" << false;
        QTest::newRow("host and service") << "dbhost/ATRIO" << true;
        QTest::newRow("host, port and service") << "dbhost:1521/ATRIO" << true;
        QTest::newRow("leading slashes") << "//dbhost/ATRIO" << true;
        QTest::newRow("protocol") << "tcps://dbhost:2484/ATRIO" << true;
        // The blank before the parenthesis is deliberate: a descriptor must be recognised behind
        // leading space.
        QTest::newRow("descriptor") << " (DESCRIPTION=(ADDRESS=(HOST=x)(PORT=1521)))" << true;
    }
    void easyConnect()
    {
        QFETCH(QString, name);
        QFETCH(bool, easyConnect);
        QCOMPARE(data::isEasyConnect(name), easyConnect);
    }

    void entries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");
        // One text holds the awkward shapes together: an entry over several lines, a comment with
        // an unclosed parenthesis, an IFILE line between entries, and two names sharing one
        // descriptor. A reader that counted the parenthesis in the comment would stay one level
        // deep and miss the names after it.
        const QString file = QStringLiteral(
            "# produção\n"
            "ATRIO =\n"
            "  (DESCRIPTION =\n"
            "    (ADDRESS = (PROTOCOL = TCP)(HOST = dbhost)(PORT = 1521)) # comentário (com parênteses\n"
            "    (CONNECT_DATA = (SERVICE_NAME = atrio.empresa.com))\n"
            "  )\n"
            "IFILE = /etc/oracle/outros.ora\n"
            "HOMOLOG, TESTE.EMPRESA.COM=(DESCRIPTION=(ADDRESS=(HOST=h)(PORT=1521))(CONNECT_DATA=(SID=X)))\n");
        QTest::newRow("first entry") << file << "ATRIO" << true;
        QTest::newRow("letter case ignored") << file << "atrio" << true;
        QTest::newRow("second name of an entry") << file << "TESTE.EMPRESA.COM" << true;
        QTest::newRow("first name of a list") << file << "HOMOLOG" << true;
        // The file has TESTE.EMPRESA.COM, and asking without a domain finds it; asking with a
        // different domain, as in the next row, does not.
        QTest::newRow("name without its domain") << file << "TESTE" << true;
        QTest::newRow("other domain") << file << "TESTE.OUTRA.COM" << false;
        // DESCRIPTION is followed by an equals sign just as an entry name is, but it stands inside
        // parentheses, where no entry begins.
        QTest::newRow("a word inside a descriptor") << file << "DESCRIPTION" << false;
        QTest::newRow("service name of a descriptor") << file << "dbhost" << false;
        QTest::newRow("IFILE is no entry") << file << "IFILE" << false;
        QTest::newRow("commented entry") << "# VELHO = (DESCRIPTION=(ADDRESS=(HOST=v)))\n" << "VELHO" << false;
        QTest::newRow("empty file") << "" << "ATRIO" << false;
        QTest::newRow("empty name") << file << "" << false;
    }
    void entries()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, held);
        // The text is first reduced to its entries and then searched, so every row exercises both
        // functions.
        QCOMPARE(data::entriesHold(data::tnsnamesEntries(text), name), held);
    }

    void folders_data()
    {
        QTest::addColumn<QByteArray>("tnsAdmin");
        QTest::addColumn<QByteArray>("oracleHome");
        QTest::addColumn<QString>("clientLibrary");
        QTest::addColumn<QStringList>("folders");
        const QString lib = QStringLiteral("/opt/oracle/instantclient_21_12/libclntsh.so.21.1");
        // TNS_ADMIN excludes the other places although both are known here.
        QTest::newRow("TNS_ADMIN only") << QByteArray("/etc/tns") << QByteArray("/u01/home") << lib
                                        << QStringList{"/etc/tns"};
        // The order of the list counts: ORACLE_HOME comes first, then network/admin beside the
        // client library, derived from the library's own path.
        QTest::newRow("ORACLE_HOME, then the client's")
            << QByteArray() << QByteArray("/u01/home") << lib
            << QStringList{"/u01/home/network/admin", "/opt/oracle/instantclient_21_12/network/admin"};
        QTest::newRow("the client's") << QByteArray() << QByteArray() << lib
                                      << QStringList{"/opt/oracle/instantclient_21_12/network/admin"};
        // With no variable and no library path the answer is an empty list, not a guessed folder.
        QTest::newRow("nothing known") << QByteArray() << QByteArray() << QString() << QStringList{};
    }
    void folders()
    {
        QFETCH(QByteArray, tnsAdmin);
        QFETCH(QByteArray, oracleHome);
        QFETCH(QString, clientLibrary);
        QFETCH(QStringList, folders);
        // An empty value unsets the variable, so a setting on the machine running the test cannot
        // leak into a row that expects none.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty()) qunsetenv(name);
            else qputenv(name, value);
        };
        set("TNS_ADMIN", tnsAdmin);
        set("ORACLE_HOME", oracleHome);
        // The function receives only the library path and takes the rest from the environment, so
        // both variables must be set before this call.
        QCOMPARE(data::tnsnamesFolders(clientLibrary), folders);
        qunsetenv("TNS_ADMIN");
        qunsetenv("ORACLE_HOME");
    }
};

QTEST_GUILESS_MAIN(tst_net_service_name)
#include "tst_net_service_name.moc"
