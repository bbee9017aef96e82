// The role statement's errors by the server's code, wherever the driver puts
// it: QOCI's plain server text and QODBC's prefixed one.
#include "session/role_error.h"

#include <QtTest>

// Each row gives roleErrorText one raw server message and lists what the resulting text must and
// must not contain. The forbidden parts matter as much as the expected ones: they keep advice
// meant for one cause from appearing under another.
class TestRoleError : public QObject {
    Q_OBJECT
private slots:
    void textByCode_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("expected");   // parts the text must hold
        QTest::addColumn<QStringList>("forbidden");  // parts it must not

        const QStringList setting = {"a senha da função configurada", "ATRIO_ROLE_PASSWORD", "(ORA-01979)"};
        // The test passes the user as "caixa1", but the text and the ready-made GRANT statement
        // show it in capitals.
        const QStringList grant = {"não foi concedida ao usuário CAIXA1", "GRANT ATRIO_USER TO CAIXA1;",
                                   "(ORA-01924)"};
        // A role that does not exist has not been granted either, so this text must offer both
        // statements, CREATE ROLE and GRANT.
        const QStringList create = {"não existe no banco de dados", "CREATE ROLE ATRIO_USER IDENTIFIED BY",
                                    "GRANT ATRIO_USER TO CAIXA1;", "(ORA-01919)"};
        // Used wherever the configured password is not the cause, so the text must not send the
        // reader to that setting.
        const QStringList notSetting = {"ATRIO_ROLE_PASSWORD"};

        QTest::newRow("OCI wrong password")
            << "ORA-01979: missing or invalid password for role 'ATRIO_USER'" << setting << QStringList{"GRANT"};
        // The message wording is in Portuguese and a driver line follows it, so only the ORA code
        // can identify the error.
        QTest::newRow("ODBC wrong password")
            << "[Oracle][ODBC][Ora]ORA-01979: senha ausente ou inválida para a função 'ATRIO_USER'\n"
               "QODBC: Unable to execute statement"
            << setting << QStringList{"GRANT"};
        QTest::newRow("OCI role not granted")
            << "ORA-01924: role 'ATRIO_USER' not granted or does not exist" << grant << notSetting;
        QTest::newRow("ODBC role not granted")
            << "[unixODBC][Oracle][ODBC][Ora]ORA-01924: role 'ATRIO_USER' not granted or does not exist"
            << grant << notSetting;
        QTest::newRow("OCI role missing") << "ORA-01919: role 'ATRIO_USER' does not exist" << create << notSetting;
        QTest::newRow("ODBC role missing")
            << "[Oracle][ODBC][Ora]ORA-01919: role 'ATRIO_USER' does not exist" << create << notSetting;
        // Any other error: the server's own text, the password it quotes masked.
        QTest::newRow("other error, password quoted")
            << "ORA-00604: error occurred at recursive SQL level 1 in SET ROLE ATRIO_USER IDENTIFIED BY \"SEGREDO123\""
            << QStringList{"no banco de dados: ORA-00604: error occurred", "IDENTIFIED BY \"***\""}
            << QStringList{"SEGREDO123", "ATRIO_ROLE_PASSWORD", "GRANT"};
        // For a code without a text of its own, the driver's bracketed prefix is kept too.
        QTest::newRow("ODBC other error")
            << "[Oracle][ODBC][Ora]ORA-12170: TNS:Connect timeout occurred"
            << QStringList{"[Oracle][ODBC][Ora]ORA-12170: TNS:Connect timeout occurred"} << notSetting;
        // A code that only looks like one of them is not taken for it.
        QTest::newRow("longer number") << "ORA-019790: x" << QStringList{"ORA-019790: x"} << notSetting;
        // An empty server message still yields a sentence saying that the server gave none.
        QTest::newRow("no message") << "" << QStringList{"o servidor não deu mensagem"} << notSetting;
    }

    void textByCode()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, forbidden);
        const QString text = session::roleErrorText(server, QStringLiteral("caixa1"), QStringLiteral("SEGREDO123"));
        for (const QString &part : expected) QVERIFY2(text.contains(part), qPrintable(text));
        // The search is case-sensitive, so forbidding "GRANT" does not rule out the word "granted"
        // in a server message.
        for (const QString &part : forbidden) QVERIFY2(!text.contains(part), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestRoleError)
#include "tst_role_error.moc"
