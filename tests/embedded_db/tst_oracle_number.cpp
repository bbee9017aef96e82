// Oracle's decimal view of numbers in the embedded engine: TO_CHAR number
// format models against Oracle's documented results, the default number text,
// and rounding done on the decimal value rather than on the binary double.

#include "data/db_error.h"
#include "embedded_db/oracle_number.h"
#include "tests/support/error_of.h"

#include <QtTest>

using embedded_db::OracleDecimal;
using test_support::errorOf;

// Tests decimal arithmetic and number text without a database. Values enter OracleDecimal from a
// double, an integer or text, and leave through the format models, the default text or rounding.
// Most cases come as rows of a _data slot that the slot of the same base name runs one by one.
// Many values are chosen because a double cannot hold them exactly, so the expected digits appear
// only if the work is done on the decimal value.
class tst_oracle_number : public QObject {
    Q_OBJECT

private slots:
    void formatModels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        // The sign position: a blank before a positive number, '-' right before the digits.
        QTest::newRow("'09' of 5") << 5.0 << "09" << " 05";
        QTest::newRow("'09' of -5") << -5.0 << "09" << "-05";
        QTest::newRow("'09' of 12") << 12.0 << "09" << " 12";
        QTest::newRow("'09' rounds 4.5 up") << 4.5 << "09" << " 05";
        QTest::newRow("'99' of -5") << -5.0 << "99" << " -5";
        // A 9 blanks leading zeros, but the last integer digit of a zero is still shown. The width
        // stays at two digits and the sign position.
        QTest::newRow("'99' of 0") << 0.0 << "99" << "  0";
        QTest::newRow("'00000' of 42") << 42.0 << "00000" << " 00042";
        QTest::newRow("'00000' of -42") << -42.0 << "00000" << "-00042";
        // The model has 16 characters and the sign adds one, so the text is 17 wide. Unused digits
        // and their commas become blanks.
        QTest::newRow("money of 1234.5") << 1234.5 << "9,999,999,990.00" << "         1,234.50";
        QTest::newRow("money of -1234.5") << -1234.5 << "9,999,999,990.00" << "        -1,234.50";
        QTest::newRow("money of 0") << 0.0 << "9,999,999,990.00" << "             0.00";
        QTest::newRow("money of 0.5") << 0.5 << "9,999,999,990.00" << "             0.50";
        QTest::newRow("money at full width") << 1234567890.125 << "9,999,999,990.00" << " 1,234,567,890.13";
        QTest::newRow("money of 1.005 rounds up") << 1.005 << "9,999,999,990.00" << "             1.01";
        // The sum is 0.30000000000000004 as a double; the extra digits must not reach the text.
        QTest::newRow("money of a sum held as double") << (0.1 + 0.2) << "9,999,999,990.00" << "             0.30";
        // With a 9 before the point and digits after it, a zero integer part stays blank, unlike
        // in '990.00'.
        QTest::newRow("'99.99' of 0 has no integer zero") << 0.0 << "99.99" << "   .00";
        // The sign moves up to the first character printed, here the point.
        QTest::newRow("'99.99' of -0.5") << -0.5 << "99.99" << "  -.50";
        QTest::newRow("G and D") << 1234.5 << "99G999D99" << "  1,234.50";
        // Under FM a 9 after the point drops a trailing zero, giving '1.5' and not '1.50'.
        QTest::newRow("FM trims blanks and 9-zeros") << 1.5 << "FM999.99" << "1.5";
        QTest::newRow("FM keeps 0-zeros") << -0.5 << "FM990.00" << "-0.50";
        // S always prints a sign and takes over the sign position, so the width is four, not five.
        QTest::newRow("S prefix") << 12.0 << "S999" << " +12";
        QTest::newRow("S suffix") << -12.0 << "999S" << " 12-";
        QTest::newRow("MI") << -12.0 << "999MI" << " 12-";
        // MI keeps its place at the end with a blank when the number is not negative.
        QTest::newRow("MI positive") << 12.0 << "999MI" << " 12 ";
        QTest::newRow("PR") << -12.0 << "999PR" << " <12>";

        // Too many integer digits: the whole width in '#'.
        QTest::newRow("'09' overflow") << 100.0 << "09" << "###";
        // Rounding comes before the width check: 99.5 becomes 100, which needs three digits.
        QTest::newRow("'09' overflow after rounding") << 99.5 << "09" << "###";
        QTest::newRow("money overflow") << 12345678901.0 << "9,999,999,990.00" << "#################";
        // The sign position counts too: three digits and the sign make four marks.
        QTest::newRow("negative overflow") << -1000.0 << "999" << "####";
    }

    void formatModels()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(embedded_db::oracleFormatNumber(OracleDecimal::fromDouble(value), format), expected);
    }

    void badFormatIsRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("letters") << "X99";
        QTest::newRow("two points") << "9.9.9";
        QTest::newRow("comma after the point") << "9.9,9";
        QTest::newRow("leading comma") << ",999";
        // FM only modifies a model; without a digit place there is nothing to print into.
        QTest::newRow("no digit") << "FM";
    }

    void badFormatIsRefused()
    {
        QFETCH(QString, format);
        // The value 1 would fit any proper model, so an error can only come from the model itself.
        const QString error = errorOf([&] { embedded_db::oracleFormatNumber(OracleDecimal::fromInt(1), format); });
        QVERIFY2(error.startsWith(QStringLiteral("ORA-01481")), qPrintable(error));
    }

    void defaultText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12") << 12.0 << "12";
        QTest::newRow("0.5") << 0.5 << ".5";
        QTest::newRow("1.50") << 1.50 << "1.5";
        QTest::newRow("-0.5") << -0.5 << "-.5";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("1200") << 1200.0 << "1200";
        // The default text also drops the binary remainder of the sum, and the zero before the
        // point.
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << ".3";
        QTest::newRow("1234567.891") << 1234567.891 << "1234567.891";
        // All digits are written out; no exponent appears at this size.
        QTest::newRow("1e20") << 1e20 << "100000000000000000000";
        QTest::newRow("0.00012") << 0.00012 << ".00012";
    }

    void defaultText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(embedded_db::oracleNumberText(OracleDecimal::fromDouble(value)), expected);
    }

    void largeIntegersAreExact()
    {
        // The smallest qint64 has no positive counterpart in that type, so its digits cannot be
        // obtained by simply negating it.
        QCOMPARE(embedded_db::oracleNumberText(OracleDecimal::fromInt(std::numeric_limits<qint64>::min())),
                 QStringLiteral("-9223372036854775808"));
        // This is 2 to the power of 53, plus 1, the first whole number a double cannot hold. A
        // detour through double would lose the last digit.
        QCOMPARE(embedded_db::oracleNumberText(OracleDecimal::fromInt(9007199254740993LL)), QStringLiteral("9007199254740993"));
    }

    void roundsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.005 to 2") << 1.005 << 2 << 1.01;
        // The nearest double is slightly below 2.675, so rounding it in binary would give 2.67.
        QTest::newRow("2.675 to 2") << 2.675 << 2 << 2.68;
        QTest::newRow("2.5 to 0") << 2.5 << 0 << 3.0;
        QTest::newRow("-2.5 to 0") << -2.5 << 0 << -3.0;
        QTest::newRow("0.045 to 2") << 0.045 << 2 << 0.05;
        // The carry runs through all digits and adds one in front: 9.995 becomes 10.00.
        QTest::newRow("9.995 to 2 carries") << 9.995 << 2 << 10.0;
        QTest::newRow("0.4 to 0 is zero") << 0.4 << 0 << 0.0;
        // A negative scale rounds to the left of the point: -2 means hundreds, and 1250 lies
        // halfway, so it goes up to 1300.
        QTest::newRow("1250 to -2") << 1250.0 << -2 << 1300.0;
        QTest::newRow("49 to -2 is zero") << 49.0 << -2 << 0.0;
        // The sum stands for 6.605, but adding doubles leaves a tiny error. It must still count as
        // a half and round up.
        QTest::newRow("money sum held as double") << (1.1 + 2.2 + 3.3 + 0.005) << 2 << 6.61;
    }

    void roundsHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(int, scale);
        QFETCH(double, expected);
        QCOMPARE(OracleDecimal::fromDouble(value).rounded(scale).toDouble(), expected);
    }

    void readsText()
    {
        OracleDecimal d;
        // Blanks around the number are accepted, and the trailing zero disappears in the text
        // below.
        QVERIFY(OracleDecimal::fromText(QStringLiteral(" -12.50 "), &d));
        QCOMPARE(embedded_db::oracleNumberText(d), QStringLiteral("-12.5"));
        QVERIFY(OracleDecimal::fromText(QStringLiteral("1.5E3"), &d));
        QCOMPARE(embedded_db::oracleNumberText(d), QStringLiteral("1500"));
        // A number followed by other characters is refused as a whole; the leading 12 is not
        // taken.
        QVERIFY(!OracleDecimal::fromText(QStringLiteral("12a"), &d));
        // A point without a digit is not a number, and neither is the empty text below.
        QVERIFY(!OracleDecimal::fromText(QStringLiteral("."), &d));
        QVERIFY(!OracleDecimal::fromText(QString(), &d));
    }
};

QTEST_GUILESS_MAIN(tst_oracle_number)
#include "tst_oracle_number.moc"
