// Display formats of report fields: float-format strings with the module's
// separators, and field values by type.

#include "reporting/display_format.h"
#include "data/format_settings.h"

#include <QtTest>

using reporting::formatFieldValue;
using reporting::formatFloat;

class tst_display_format : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. It matters here because
    // separatorsFollowSettings() changes the shared settings and does not put them back.
    void init() { data::pinBrazilianPortuguese(); }

    void floatFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        // The part before the semicolon is for positive values, the one after it for negative
        // ones. A 0 always prints a digit, a # only when there is one, and the comma asks for
        // grouping.
        const QString money = QStringLiteral("#,0.00;-#,0.00");
        QTest::newRow("money zero") << money << 0.0 << "0,00";
        QTest::newRow("money small") << money << 5.0 << "5,00";
        QTest::newRow("money grouping") << money << 1234567.891 << "1.234.567,89";
        QTest::newRow("money exact thousand") << money << 1000.0 << "1.000,00";
        // Rounding comes before grouping: 999.999 first becomes 1000.00 and only then gets its
        // separator.
        QTest::newRow("money below thousand") << money << 999.999 << "1.000,00";
        QTest::newRow("money negative section") << money << -1234.5 << "-1.234,50";
        // An exact half goes away from zero; rounding to the even digit would give 0,12.
        QTest::newRow("money half away up") << money << 0.125 << "0,13";
        QTest::newRow("money half away negative") << money << -0.125 << "-0,13";
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1,00. The expected 1,01 needs rounding on the decimal digits, and 2.675 is the same
        // case.
        QTest::newRow("money decimal half") << money << 1.005 << "1,01";
        QTest::newRow("money decimal half 2") << money << 2.675 << "2,68";
        // The sign is decided after rounding, so no "-0,00" appears.
        QTest::newRow("money negative rounds to zero") << money << -0.004 << "0,00";
        QTest::newRow("money large") << money << 98765432109.99 << "98.765.432.109,99";

        // The percent sign is plain text here and does not multiply by 100.
        const QString rate = QStringLiteral("0.00 %");
        QTest::newRow("rate no scaling") << rate << 12.5 << "12,50 %";
        QTest::newRow("rate zero") << rate << 0.0 << "0,00 %";
        // With a single section the minus is added by the formatter.
        QTest::newRow("rate negative gets minus") << rate << -3.456 << "-3,46 %";
        QTest::newRow("rate hundred") << rate << 100.0 << "100,00 %";

        const QString years = QStringLiteral("#,0.##;-#,0.##");
        QTest::newRow("years whole") << years << 3.0 << "3";
        QTest::newRow("years half") << years << 2.5 << "2,5";
        QTest::newRow("years two decimals") << years << 1234.567 << "1.234,57";
        // Zeros under # are dropped at the end, and when no decimal is left the separator goes
        // too, as in 3.0 to "3".
        QTest::newRow("years trailing zero dropped") << years << 7.10 << "7,1";
        QTest::newRow("years rounds to whole") << years << 4.999 << "5";
        QTest::newRow("years negative") << years << -0.25 << "-0,25";
        QTest::newRow("years zero") << years << 0.0 << "0";

        // 0.01 rounds to 0.0 with one decimal, so the third section is taken although the value is
        // not zero.
        QTest::newRow("three sections zero") << "0.0;(0.0);zero" << 0.01 << "zero";
        // A negative section of its own brings its own signs, here the brackets, and no minus is
        // added.
        QTest::newRow("three sections negative") << "0.0;(0.0);zero" << -2.0 << "(2,0)";
        // An empty negative section falls back to the first one, with a minus in front.
        QTest::newRow("empty negative section") << "0.0;;z" << -2.0 << "-2,0";
        QTest::newRow("hash only zero prints nothing") << "#" << 0.0 << "";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        QTest::newRow("more digits than placeholders") << "0" << 123456.0 << "123456";
        QTest::newRow("quoted literal") << "'R$ '#,0.00" << 1500.0 << "R$ 1.500,00";
        // A semicolon inside quotes does not start a new section.
        QTest::newRow("double quoted with semicolon") << "0\" a;b\"" << 4.0 << "4 a;b";
        // Digits fill the placeholders from the right, around the literal: 34 after the dash, 12
        // before it.
        QTest::newRow("literal between digits") << "00-00" << 1234.0 << "12-34";
        QTest::newRow("no integer placeholder") << ".00" << 12.5 << "12,50";
        QTest::newRow("empty format general") << "" << 2.5 << "2,5";
    }
    void floatFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatFloat(format, value), expected);
    }

    void separatorsFollowSettings()
    {
        data::formatSettings().decimalSeparator = u'.';
        data::formatSettings().thousandSeparator = u',';
        // Comma and point in the format are fixed symbols; the settings alone choose the
        // characters printed.
        QCOMPARE(formatFloat("#,0.00;-#,0.00", -1234567.5), QStringLiteral("-1,234,567.50"));
        QCOMPARE(formatFloat("0.00 %", 7.0), QStringLiteral("7.00 %"));
    }

    void fieldValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QDateTime dt(QDate(2024, 3, 9), QTime(14, 5, 7), Qt::UTC);
        // Null gives an empty text and not "0,00", whatever the format says.
        QTest::newRow("null money") << QVariant() << int(data::ftFloat) << "#,0.00;-#,0.00" << "";
        QTest::newRow("null text") << QVariant() << int(data::ftString) << "" << "";
        QTest::newRow("money") << QVariant(2500.5) << int(data::ftFloat) << "#,0.00;-#,0.00" << "2.500,50";
        QTest::newRow("float plain") << QVariant(2.75) << int(data::ftFloat) << "" << "2,75";
        QTest::newRow("integer plain") << QVariant(123456) << int(data::ftInteger) << "" << "123456";
        QTest::newRow("integer formatted") << QVariant(5) << int(data::ftInteger) << "0.00 %" << "5,00 %";
        // Without a format only the date is printed, even though the value carries 14:05:07.
        QTest::newRow("date short format, time dropped") << QVariant(dt) << int(data::ftTimeStamp) << "" << "09/03/2024";
        QTest::newRow("date with format") << QVariant(dt) << int(data::ftTimeStamp) << "dd/MM/yyyy hh:nn" << "09/03/2024 14:05";
        QTest::newRow("text as is") << QVariant("R$ 1.000,00") << int(data::ftString) << "#,0.00" << "R$ 1.000,00";
    }
    void fieldValues()
    {
        QFETCH(QVariant, value);
        // The type travels as an int, which a test table can hold without registering the enum.
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(formatFieldValue(value, data::FieldType(type), format), expected);
    }
};

// Formatting needs no fonts or event loop, so the test runs without an application object.
QTEST_APPLESS_MAIN(tst_display_format)
#include "tst_display_format.moc"
