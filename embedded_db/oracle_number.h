#pragma once
// Oracle's decimal view of numbers for the embedded engine: rounding on the
// decimal value, the default number-to-text conversion and the number format
// models of TO_CHAR. Pure functions, no database involved.

#include <QString>

namespace embedded_db {

// A number as Oracle's decimal NUMBER holds it: sign, significant digits and
// the position of the decimal point. Doubles are read to 15 significant digits,
// so a money sum such as 0.1 + 0.2 is the decimal 0.3 again.
class OracleDecimal {
public:
    OracleDecimal() = default;
    static OracleDecimal fromDouble(double v);
    static OracleDecimal fromInt(qint64 v);
    // Text with an optional sign, digits and one '.'; false when it is not a number.
    static bool fromText(const QString &text, OracleDecimal *out);

    bool isZero() const { return m_digits.isEmpty(); }
    bool isNegative() const { return m_negative; }
    // Rounded half away from zero to `scale` decimals (scale may be negative).
    OracleDecimal rounded(int scale) const;
    // Cut (towards zero) to `scale` decimals.
    OracleDecimal truncated(int scale) const;
    double toDouble() const;
    // Whole value that fits in 64 bits; false otherwise.
    bool toInt64(qint64 *out) const;

    // Digits of the integer part ("" when below 1) and of the fraction (no trailing zeros).
    QString integerDigits() const;
    QString fractionDigits() const;

private:
    bool m_negative = false;
    QString m_digits;     // significant digits, no leading or trailing zeros
    int m_pointPos = 0;   // digits before the decimal point (may be <= 0 or > size)
    void normalize();
};

// Oracle's text of a number without a format: 12 -> "12", 0.5 -> ".5", -1.50 -> "-1.5".
QString oracleNumberText(const OracleDecimal &d);

// TO_CHAR(number, format) with the format models 9 0 , . G D, the prefixes FM
// and S and the suffixes S, MI and PR. Too many integer digits give Oracle's
// overflow text of '#'. Throws data::DbError (ORA-01481) for a format it does
// not know.
QString oracleFormatNumber(const OracleDecimal &d, const QString &format);

} // namespace embedded_db
