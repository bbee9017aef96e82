// The embedded server's sessions: logon against salted password hashes, the
// role ATRIO_USER that opens the suite's schemas and routines, the current
// company kept per session, the permission function and the server's own
// tables that no session may read or write.

#include "embedded_db/embedded_server.h"
#include "tests/support/embedded_fixture.h"

using namespace embedded_test;

// Checks what one logon may see and change in a SQLite-backed database that answers like Oracle.
// initTestCase creates the database file once; the tests then open connections of their own on it,
// so role, current company and time zone live and die with a connection while the file is shared.
// Slots ending in _data fill a table of rows, and Qt Test runs the slot of the same base name once
// for each row. Passing false as the fourth argument of openConnection gives a session without the
// role, which the tests of closed schemas and failed set-up start from. Errors are caught as text
// by errorOf, where an empty string means that nothing was raised.
class tst_embedded_session : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test slots, so none of them runs
        // against a half-made database.
        QVERIFY(m_dir.isValid());
        // roleStatementKeptByNoCache searches cached texts for this password. Every string
        // contains the empty string, so an empty password would make that search meaningless.
        QVERIFY(!rolePassword().isEmpty());
        m_path = createDatabase(m_dir);
    }

    void logonIsRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "TESTE" << "errada";
        // 'outra' is the password OUTRO logs on with in other tests. It is valid for somebody, so
        // the hash must be looked up for the named user.
        QTest::newRow("password of another user") << "TESTE" << "outra";
        // User names ignore letter case but passwords do not: 'teste' may log on further down,
        // 'SENHA' may not.
        QTest::newRow("password in other letter case") << "TESTE" << "SENHA";
        QTest::newRow("unknown user") << "NINGUEM" << "senha";
        QTest::newRow("empty password") << "TESTE" << "";
        QTest::newRow("empty user") << "" << "senha";
    }

    void logonIsRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The connection is built by hand so that the object is still there after the failed open
        // and its connected state can be read.
        data::Connection c;
        c.setDatabase(QStringLiteral("sqlite:") + m_path);
        c.setUserName(user);
        c.setPassword(password);
        const QString e = errorOf([&] { c.open(); });
        // One full message is expected for each row, so the answer does not tell an unknown user
        // from a wrong password.
        QCOMPARE(e, QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado"));
        QVERIFY(!c.connected());
    }

    void missingDatabaseIsAClearError()
    {
        // SQLite by default creates a missing file when it opens it. Here the open must fail with
        // Oracle's code for an unknown database instead of yielding an empty one.
        const QString e = errorOf([&] { openConnection(m_dir.filePath(QStringLiteral("nao-existe"))); });
        QVERIFY2(e.startsWith(QStringLiteral("ORA-12154")), qPrintable(e));
    }

    void userNameIsCaseInsensitiveAndReadBackInUpperCase()
    {
        // The logon name is lower case on purpose; the session must report the stored form
        // 'TESTE', not the text as typed.
        auto c = openConnection(m_path, QStringLiteral("teste"));
        QCOMPARE(scalar(*c, QStringLiteral("select user \"USER\" from dual")).toString(), QStringLiteral("TESTE"));
    }

    void wrongRolePasswordIsRefusedWithoutShowingIt()
    {
        // The role is left off, so the SET ROLE below is not hidden behind one that already
        // succeeded.
        auto c = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), false);
        const QString wrong = QStringLiteral("SENHAERRADA123");
        const QString e = errorOf([&] { exec(*c, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + wrong); });
        QCOMPARE(e, QStringLiteral("ORA-01979: senha ausente ou inválida para a função 'ATRIO_USER'"));
        // The failing statement carries the password in its text, so an error that quoted the
        // statement would show it.
        QVERIFY(!e.contains(wrong));
        // A role that does not exist has its own code, ORA-01919, apart from the ORA-01979 of a
        // wrong password.
        const QString unknown = errorOf([&] { exec(*c, QStringLiteral("SET ROLE OUTRA_FUNCAO IDENTIFIED BY X")); });
        QVERIFY2(unknown.startsWith(QStringLiteral("ORA-01919")), qPrintable(unknown));
    }

    // The role statement carries the role's password: no cache of the engine
    // keeps it, its rewrite, or the password, while other statements are kept.
    void roleStatementKeptByNoCache()
    {
        auto c = openConnection(m_path);
        // The password stands in double quotes here and bare in other tests; both spellings must
        // enable the role.
        exec(*c, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY \"%1\"").arg(rolePassword()));
        const QString other = QStringLiteral("SELECT RAZAO_SOCIAL FROM ATRIO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
        QCOMPARE(scalar(*c, other).toString(), QStringLiteral("Alfa Ltda"));
        const QStringList texts = embedded_db::cachedStatementTexts();
        // Without this check an empty cache would pass the loop below and prove nothing.
        QVERIFY(texts.contains(other));
        // The list is searched for the password, the statement as typed and the marker
        // ORA_SET_ROLE of its rewritten form, since each could be kept under a different text.
        for (const QString &t : texts)
            QVERIFY2(!t.contains(rolePassword()) && !t.contains(QStringLiteral("ROLE ATRIO_USER"))
                         && !t.contains(QStringLiteral("ORA_SET_ROLE")),
                     qPrintable(t));
    }

    void schemasAndRoutinesAreClosedUntilTheRoleIsEnabled_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::newRow("table") << "SELECT RAZAO_SOCIAL FROM ATRIO_FIS.EMPRESA" << "ORA-01031";
        // The table sits in a subquery of the select list while the outer FROM names only DUAL, so
        // the check must reach nested tables as well.
        QTest::newRow("table in a subquery") << "SELECT (SELECT COUNT(*) FROM ATRIO_FIS.BEM) N FROM DUAL" << "ORA-01031";
        // Routines are refused with PLS-00201 where tables give ORA-01031, which is why the
        // expected code is a column of its own.
        QTest::newRow("company") << "select ATRIO.PKG_ATRIO.Get_Empresa EMPRESA from dual" << "PLS-00201";
        QTest::newRow("permission") << "SELECT ATRIO.PERMISSAO_EMPRESA(1) P FROM DUAL" << "PLS-00201";
    }

    void schemasAndRoutinesAreClosedUntilTheRoleIsEnabled()
    {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        auto c = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), false);
        // The error is dropped on purpose: what matters is that a failed SET ROLE leaves the
        // session as closed as it was.
        errorOf([&] { exec(*c, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ERRADA")); });
        const QString e = errorOf([&] { scalar(*c, sql); });
        QVERIFY2(e.startsWith(error), qPrintable(e));
        // The server's clock and DUAL need no role.
        QVERIFY(scalar(*c, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")).toDateTime().isValid());

        exec(*c, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + rolePassword());
        // The same text that was refused a moment ago must now run in the same session, so a
        // refusal may not stick to the statement.
        QCOMPARE(errorOf([&] { scalar(*c, sql); }), QString());

        // The statement has just run with success. Refusing it again shows that the right is
        // checked against the present role and not remembered from the earlier run.
        exec(*c, QStringLiteral("SET ROLE NONE"));
        QVERIFY(errorOf([&] { scalar(*c, sql); }).startsWith(error));
    }

    void failedSetUpLeavesNoCompany()
    {
        // The connection module stops at the first failing statement: no language settings, no company.
        auto c = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), false);
        // The connection is closed first because the hook set below takes effect at the next open.
        c->close();
        // The first exec raises its error and leaves the lambda, so SET_EMPRESA is never reached.
        c->afterConnect = [](data::Connection &conn) {
            exec(conn, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ERRADA"));
            exec(conn, QStringLiteral("BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), 1.0}});
        };
        QVERIFY(errorOf([&] { c->open(); }).startsWith(QStringLiteral("ORA-01979")));
        // The logon itself succeeded; only the hook failed. The error passes out of open() while
        // the connection stays open.
        QVERIFY(c->connected());
        // Get_Empresa needs the role, so it is enabled now. The NULL then means that no company
        // was set, not that access was refused.
        exec(*c, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + rolePassword());
        QVERIFY(scalar(*c, QStringLiteral("select ATRIO.PKG_ATRIO.Get_Empresa EMPRESA from dual")).isNull());
    }

    void currentCompanyBelongsToTheSession()
    {
        auto a = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), true, 1);
        // The two sessions are open at the same time with different companies, so a value shared
        // between them would show at once.
        auto b = openConnection(m_path, QStringLiteral("OUTRO"), QStringLiteral("outra"), true, 3);
        const QString get = QStringLiteral("select ATRIO.PKG_ATRIO.Get_Empresa EMPRESA from dual");
        QCOMPARE(scalar(*a, get).toInt(), 1);
        QCOMPARE(scalar(*b, get).toInt(), 3);

        // Only the first session moves, from 1 to 2. The second must still read 3, which it would
        // not if the company were stored for the whole process.
        exec(*a, QStringLiteral("BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), 2.0}});
        QCOMPARE(scalar(*a, get).toInt(), 2);
        QCOMPARE(scalar(*b, get).toInt(), 3);

        // A reconnection starts a new session: the set-up's company again.
        a->close();
        a->open();
        QCOMPARE(scalar(*a, get).toInt(), 1);
    }

    // Runs one query object twice with unchanged text. With company 1 it finds 'Alfa Ltda'; after
    // SET_EMPRESA(2) the reopened query must find 'Beta S/A', so GET_EMPRESA has to be evaluated
    // at each run and not frozen when the statement was first prepared.
    void aStatementRunAgainSeesTheNewCompany()
    {
        auto c = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), true, 1);
        data::Query q(c.get());
        q.setSqlText(QStringLiteral("SELECT RAZAO_SOCIAL FROM ATRIO_FIS.EMPRESA WHERE CODIGO_EMPRESA = ATRIO.PKG_ATRIO.GET_EMPRESA"));
        q.open();
        QCOMPARE(q.field(0)->asString(), QStringLiteral("Alfa Ltda"));
        exec(*c, QStringLiteral("BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), 2.0}});
        q.close();
        q.open();
        QCOMPARE(q.field(0)->asString(), QStringLiteral("Beta S/A"));
    }

    void permissionFunction_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The argument is text because it is pasted into the SQL as a literal, which lets a row
        // pass NULL or 2.0 as written.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("expected");
        QTest::newRow("granted") << "TESTE" << "senha" << "1" << 1;
        QTest::newRow("granted, as a float") << "TESTE" << "senha" << "2.0" << 1;
        QTest::newRow("not granted") << "TESTE" << "senha" << "3" << 0;
        QTest::newRow("another user's company") << "OUTRO" << "outra" << "1" << 0;
        QTest::newRow("other user granted") << "OUTRO" << "outra" << "3" << 1;
        QTest::newRow("NULL") << "TESTE" << "senha" << "NULL" << 0;
        // TESTE holds companies 1 and 2, so cutting 1.5 to 1 or rounding it to 2 would wrongly
        // give 1.
        QTest::newRow("fraction") << "TESTE" << "senha" << "1.5" << 0;
    }

    void permissionFunction()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, argument);
        QFETCH(int, expected);
        auto c = openConnection(m_path, user, password);
        QCOMPARE(scalar(*c, QStringLiteral("SELECT ATRIO.PERMISSAO_EMPRESA(%1) P FROM DUAL").arg(argument)).toInt(), expected);
    }

    void companyListShowsPermittedCompaniesOnly()
    {
        auto c = openConnection(m_path);
        data::Query q(c.get());
        // The permission function filters row by row, which drops company 3. TO_CHAR with '09'
        // puts a blank for the sign before the number, and a blank sorts before '<', so '<Todas>'
        // comes last.
        q.setSqlText(QStringLiteral("SELECT /*PRG# 7740*/ CODIGO_EMPRESA \"Código\",\n"
                                    "       TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL \"Nome\"\n"
                                    "  FROM ATRIO_FIS.EMPRESA\n"
                                    " WHERE ATRIO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                                    "UNION ALL\n"
                                    "SELECT 0 \"Código\", '<Todas>' \"Nome\" FROM DUAL\n"
                                    " ORDER BY \"Nome\""));
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next()) names << q.fieldByName(QStringLiteral("Nome"))->asString();
        QCOMPARE(names, (QStringList{QStringLiteral(" 01 - Alfa Ltda"), QStringLiteral(" 02 - Beta S/A"), QStringLiteral("<Todas>")}));
        // The column joins a table column with the literal 0 through UNION ALL and must still be
        // reported as an integer.
        QCOMPARE(q.fieldByName(QStringLiteral("Código"))->dataType(), data::ftInteger);
    }

    void serverTablesAreNotForSessions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("read users") << "SELECT NAME, HASH FROM DB_USERS";
        QTest::newRow("read roles") << "SELECT COUNT(*) FROM DB_ROLES";
        QTest::newRow("grant oneself a company") << "INSERT INTO USER_COMPANIES (USER_NAME, CODIGO_EMPRESA) VALUES ('TESTE', 3)";
        // main is SQLite's own name for the primary database, so the qualified spelling has to be
        // refused like the bare one.
        QTest::newRow("change a hash") << "UPDATE main.DB_USERS SET HASH = NULL";
    }

    void serverTablesAreNotForSessions()
    {
        QFETCH(QString, sql);
        auto c = openConnection(m_path);
        // Queries go through scalar and the other statements through exec. The cast to void gives
        // both branches of the conditional the same type.
        const QString e = errorOf([&] { sql.startsWith(u"SELECT") ? void(scalar(*c, sql)) : exec(*c, sql); });
        QVERIFY2(e.startsWith(QStringLiteral("ORA-00942")), qPrintable(e));
        // Company 3 is not granted to TESTE. Reading 0 after each row shows that the refused
        // INSERT left nothing behind.
        QCOMPARE(scalar(*c, QStringLiteral("SELECT ATRIO.PERMISSAO_EMPRESA(3) P FROM DUAL")).toInt(), 0);
    }

    void unknownNamesGiveOracleMessages_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::newRow("column") << "SELECT NAO_EXISTE FROM DUAL" << "ORA-00904: \"NAO_EXISTE\": identificador inválido";
        // The whole message is compared, including the schema-qualified table name in brackets at
        // its end.
        QTest::newRow("table") << "SELECT 1 X FROM ATRIO_FIS.NAO_EXISTE" << "ORA-00942: a tabela ou view não existe (ATRIO_FIS.NAO_EXISTE)";
        // An unknown function gives the same code and wording as an unknown column, although
        // SQLite words the two cases differently.
        QTest::newRow("function") << "SELECT NAO_EXISTE(1) X FROM DUAL" << "ORA-00904: \"NAO_EXISTE\": identificador inválido";
    }

    void unknownNamesGiveOracleMessages()
    {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        auto c = openConnection(m_path);
        QCOMPARE(errorOf([&] { scalar(*c, sql); }), error);
    }

    void sessionTimeZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("UTC") << "+00:00" << "+00:00";
        // The offset reads back in normal form, with a two-digit hour: '-3:00' becomes '-03:00'.
        QTest::newRow("west, one-digit hour") << "-3:00" << "-03:00";
        QTest::newRow("east with minutes") << "+05:30" << "+05:30";
        QTest::newRow("hour out of range") << "+15:00" << "";
        QTest::newRow("region name") << "America/Sao_Paulo" << "";
        QTest::newRow("empty") << "" << "";
    }

    void sessionTimeZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        auto c = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), false);
        // The zone is read first so that a refused statement can be shown to have changed nothing,
        // whatever the session started with.
        const QString before = scalar(*c, QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL")).toString();
        const QString e = errorOf([&] { exec(*c, QStringLiteral("ALTER SESSION SET TIME_ZONE = '%1'").arg(zone)); });
        // Ties the two outcomes together: the statement raises an error exactly when the row
        // expects no zone.
        QCOMPARE(e.isEmpty(), !expected.isEmpty());
        if (!expected.isEmpty()) QVERIFY2(e.isEmpty(), qPrintable(e));
        else QVERIFY2(e.startsWith(QStringLiteral("ORA-01882")), qPrintable(e));
        QCOMPARE(scalar(*c, QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL")).toString(),
                 expected.isEmpty() ? before : expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_embedded_session)
#include "tst_embedded_session.moc"
