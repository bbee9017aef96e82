// Oracle date format models of the embedded engine: TO_CHAR of dates in both
// languages of the session, and TO_DATE with its leniencies and its errors.

#include "data/db_error.h"
#include "embedded_db/oracle_date.h"
#include "tests/support/error_of.h"

#include <QtTest>

using embedded_db::NlsSettings;
using test_support::errorOf;

// Calls the date formatter and parser directly, without a database or session. Three pairs of
// slots cover formatting, successful parsing and refusals, with the _data slot of each pair
// supplying the rows. Formatting uses one fixed moment and switches only the language; parsing
// gets a fixed current day, so no result depends on when or where the tests run.
class tst_oracle_date : public QObject {
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<QString>("expected");
        // Tuesday, 5 March 2024, 14:07:09
        QTest::newRow("suite default") << "DD/MM/YYYY" << true << "05/03/2024";
        QTest::newRow("Oracle default") << "DD-MON-RR" << false << "05-MAR-24";
        QTest::newRow("time of day") << "DD/MM/YYYY HH24:MI:SS" << true << "05/03/2024 14:07:09";
        QTest::newRow("12-hour clock") << "HH:MI AM" << false << "02:07 PM";
        // Month names are filled with blanks to the longest name of the language, nine letters for
        // 'Fevereiro'. 'Março' gets four, and the fifth blank is the one in the quoted text.
        QTest::newRow("month name padded") << "DD \"de\" Month \"de\" YYYY" << true << "05 de Março     de 2024";
        // FM at the front acts on the rest of the model: the day loses its zero and the month its
        // filling.
        QTest::newRow("FM drops padding and zeros") << "FMDD \"de\" Month \"de\" YYYY" << true << "5 de Março de 2024";
        QTest::newRow("day abbreviation, letter case") << "Dy, DY, dy" << true << "Ter, TER, ter";
        QTest::newRow("english month") << "MONTH" << false << "MARCH    ";
        // 5 March is day 31 + 29 + 5 = 65 of a leap year, written with three digits. Tuesday is 3
        // because the week counts from Sunday as 1.
        QTest::newRow("day of year, quarter, weekday") << "DDD Q D" << true << "065 1 3";
    }

    void formats()
    {
        QFETCH(QString, format);
        QFETCH(bool, portuguese);
        QFETCH(QString, expected);
        NlsSettings nls;
        nls.portuguese = portuguese;
        // UTC keeps the local time zone and its clock changes out of the result.
        const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
        QCOMPARE(embedded_db::oracleFormatDate(dt, format, nls), expected);
    }

    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("expected");
        // The time parts default to zero because a model without them must yield midnight.
        const auto at = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
        };
        QTest::newRow("suite default") << "05/03/2024" << "DD/MM/YYYY" << at(2024, 3, 5);
        QTest::newRow("any punctuation, short fields") << "5-3-2024" << "DD/MM/YYYY" << at(2024, 3, 5);
        QTest::newRow("RR in this century") << "05/03/24" << "DD/MM/RR" << at(2024, 3, 5);
        // RR picks the century from the current year: seen from 2026, 24 becomes 2024 and 97
        // becomes 1997.
        QTest::newRow("RR in the last century") << "05/03/97" << "DD/MM/RR" << at(1997, 3, 5);
        QTest::newRow("month name, any case") << "05-mar-2024" << "DD-MON-YYYY" << at(2024, 3, 5);
        QTest::newRow("time of day") << "29/02/2024 23:59:58" << "DD/MM/YYYY HH24:MI:SS" << at(2024, 2, 29, 23, 59, 58);
        // 12 AM is hour 0. The model has no date, so the result falls on the first day of the
        // current month, 1 January 2026 for the day passed in below.
        QTest::newRow("12-hour clock") << "12:30 AM" << "HH:MI AM" << at(2026, 1, 1, 0, 30);
    }

    void parses()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QDateTime, expected);
        // A fixed day in place of the real one; the RR rows and the row without a date depend on
        // it.
        const QDate today(2026, 1, 15);
        QCOMPARE(embedded_db::oracleParseDate(text, format, NlsSettings(), today), expected);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("error");
        QTest::newRow("31 February") << "31/02/2024" << "DD/MM/YYYY" << "ORA-01847";
        QTest::newRow("month 13") << "05/13/2024" << "DD/MM/YYYY" << "ORA-01843";
        // The model is used up while ' 10' remains, so text left over is an error and not ignored.
        QTest::newRow("text left over") << "05/03/2024 10" << "DD/MM/YYYY" << "ORA-01830";
        QTest::newRow("letters for digits") << "ab/03/2024" << "DD/MM/YYYY" << "ORA-01858";
        QTest::newRow("hour 24") << "05/03/2024 24:00" << "DD/MM/YYYY HH24:MI" << "ORA-01850";
        // The fault is in the model and not in the text, which would be readable with MM.
        QTest::newRow("unknown element") << "05/03/2024" << "DD/XX/YYYY" << "ORA-01821";
    }

    void refuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, error);
        // The parsed value is dropped. If nothing is raised, the message is empty and the check on
        // its start fails.
        const QString message = errorOf([&] { embedded_db::oracleParseDate(text, format, NlsSettings(), QDate(2026, 1, 15)); });
        QVERIFY2(message.startsWith(error), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(tst_oracle_date)
#include "tst_oracle_date.moc"
