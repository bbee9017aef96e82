// Oracle codes read out of the drivers' messages, and the lost connection.
#include "data/oracle_errors.h"

#include <QtTest>

// Checks how Oracle codes are taken from driver messages and which of them mean that the session
// is gone. One table of messages feeds both oracleErrorCode and lostConnectionCode, since the two
// may answer differently for the same text. A second table covers drivers that deliver the code as
// a separate native value, which withNativeCode writes in front of the message. The last test
// fixes how the text shown for a lost connection begins.
class TestOracleErrors : public QObject {
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        // Empty where the session is still usable; otherwise the code that shows the loss, which
        // need not be the first one in the message.
        QTest::addColumn<QString>("lost");

        QTest::newRow("OCI") << "ORA-01017: invalid username/password; logon denied" << "ORA-01017" << "";
        // The code is found behind the driver's bracketed prefix, with no blank before it.
        QTest::newRow("ODBC prefix") << "[Oracle][ODBC][Ora]ORA-01979: senha ausente" << "ORA-01979" << "";
        QTest::newRow("OCI lost") << "ORA-03113: end-of-file on communication channel" << "ORA-03113" << "ORA-03113";
        QTest::newRow("ODBC not connected") << "[Oracle][ODBC][Ora]ORA-03114: not connected to ORACLE"
                                            << "ORA-03114" << "ORA-03114";
        QTest::newRow("lost contact") << "ORA-03135: connection lost contact\nProcess ID: 0" << "ORA-03135"
                                      << "ORA-03135";
        // Two codes in one message: the first is reported as the error, while the search for a
        // loss goes on to ORA-03113 on the second line.
        QTest::newRow("behind another code") << "ORA-00603: ORACLE server session terminated\nORA-03113: end-of-file"
                                             << "ORA-00603" << "ORA-03113";
        QTest::newRow("idle limit") << "ORA-02396: exceeded maximum idle time, please connect again" << "ORA-02396"
                                    << "ORA-02396";
        QTest::newRow("killed") << "ORA-00028: your session has been killed" << "ORA-00028" << "ORA-00028";
        QTest::newRow("not logged on") << "ORA-01012: not logged on" << "ORA-01012" << "ORA-01012";
        QTest::newRow("TNS closed") << "ORA-12537: TNS:connection closed" << "ORA-12537" << "ORA-12537";
        QTest::newRow("TNS lost contact") << "ORA-12547: TNS:lost contact" << "ORA-12547" << "ORA-12547";
        QTest::newRow("TNS read") << "ORA-12570: TNS:packet reader failure" << "ORA-12570" << "ORA-12570";
        QTest::newRow("TNS write") << "ORA-12571: TNS:packet writer failure" << "ORA-12571" << "ORA-12571";
        QTest::newRow("drained") << "ORA-25408: can not safely replay call" << "ORA-25408" << "ORA-25408";
        QTest::newRow("killed, behind another code") << "ORA-00603: ORACLE server session terminated\nORA-00028: x"
                                                     << "ORA-00603" << "ORA-00028";
        // The statement failed but the session goes on, so there is a code and no loss.
        QTest::newRow("a refusal is not a loss") << "ORA-00942: table or view does not exist" << "ORA-00942" << "";
        QTest::newRow("Qt's words only") << "Driver not loaded" << "" << "";
        // A code has exactly five digits. Six must not be cut to ORA-03113, which would report a
        // lost connection.
        QTest::newRow("too many digits") << "ORA-031130: x" << "" << "";
        // Letters directly before ORA rule the match out, even though the rest is a valid code.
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

    // A driver that gives the code apart from its text: the code is put
    // before the text, so a lost session is recognised by it too.
    void nativeCode_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("expected");
        // The bare number is padded with zeros to five digits, 3113 becoming ORA-03113, the form
        // that the other functions search for.
        QTest::newRow("OCI number") << "end-of-file on communication channel" << "3113"
                                    << "ORA-03113: end-of-file on communication channel";
        // The native value may be a list. S1000 is not a number and is passed over; 28 becomes
        // ORA-00028.
        QTest::newRow("ODBC list") << "[Oracle][ODBC]Session killed." << "S1000;28"
                                   << "ORA-00028: [Oracle][ODBC]Session killed.";
        // A code that the text already has is not put in front a second time.
        QTest::newRow("code already in the text") << "ORA-02396: exceeded maximum idle time" << "2396"
                                                  << "ORA-02396: exceeded maximum idle time";
        QTest::newRow("no native code") << "Driver not loaded" << "" << "Driver not loaded";
        // HY000 contains digits but is not a number, so no code is made from it and the text stays
        // as it was.
        QTest::newRow("not a number") << "Unable to fetch row" << "HY000" << "Unable to fetch row";
    }
    void nativeCode()
    {
        QFETCH(QString, message);
        QFETCH(QString, native);
        QFETCH(QString, expected);
        const QString text = data::withNativeCode(message, native);
        QCOMPARE(text, expected);
        // These two messages hold no code of their own, so the loss can be recognised only through
        // the prefix just added.
        if (native == u"3113" || native == u"S1000;28") QVERIFY(!data::lostConnectionCode(text).isEmpty());
    }

    void lostConnectionIsToldAsSuch()
    {
        const QString text = data::lostConnectionText(QStringLiteral("ORA-03135"));
        // Only the beginning is fixed, so the advice that follows may be reworded freely.
        QVERIFY2(text.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida (ORA-03135)")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestOracleErrors)
#include "tst_oracle_errors.moc"
