// Oracle codes read out of the drivers' messages, and the lost connection.
#include "data/oracle_errors.h"

#include <QtTest>

class TestOracleErrors : public QObject {
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lost");

        QTest::newRow("OCI") << "ORA-01017: invalid username/password; logon denied" << "ORA-01017" << "";
        QTest::newRow("ODBC prefix") << "[Oracle][ODBC][Ora]ORA-01979: senha ausente" << "ORA-01979" << "";
        QTest::newRow("OCI lost") << "ORA-03113: end-of-file on communication channel" << "ORA-03113" << "ORA-03113";
        QTest::newRow("ODBC not connected") << "[Oracle][ODBC][Ora]ORA-03114: not connected to ORACLE"
                                            << "ORA-03114" << "ORA-03114";
        QTest::newRow("lost contact") << "ORA-03135: connection lost contact\nProcess ID: 0" << "ORA-03135"
                                      << "ORA-03135";
        QTest::newRow("behind another code") << "ORA-00603: ORACLE server session terminated\nORA-03113: end-of-file"
                                             << "ORA-00603" << "ORA-03113";
        QTest::newRow("Qt's words only") << "Driver not loaded" << "" << "";
        QTest::newRow("too many digits") << "ORA-031130: x" << "" << "";
        QTest::newRow("inside a word") << "XORA-03113" << "" << "";
    }

    void codes()
    {
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, lost);
        QCOMPARE(data::oracleErrorCode(message), code);
        QCOMPARE(data::lostConnectionCode(message), lost);
    }

    void lostConnectionIsToldAsSuch()
    {
        const QString text = data::lostConnectionText(QStringLiteral("ORA-03135"));
        QVERIFY2(text.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida (ORA-03135)")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestOracleErrors)
#include "tst_oracle_errors.moc"
