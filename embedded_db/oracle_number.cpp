/*
 * Keeps a number as a sign, a string of significant digits and a point position, so the value is
 * 0.DIGITS times ten to that position, and rounding is an edit of the digits rather than binary
 * arithmetic. The factories fill the digits and end in normalize(), whose single form the other
 * methods rely on. Formatting runs one way: the model is read into a NumberFormat, the value is
 * rounded to its decimals and tested for overflow, and then the integer part, the decimals and the
 * sign are put together.
 */
#include "oracle_number.h"

#include "data/db_error.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace embedded_db {

namespace {

[[noreturn]] void badFormat()
{
    throw data::DbError(QStringLiteral("ORA-01481: modelo de formato de número inválido"));
}

QString zeros(int n)
{
    return n > 0 ? QString(n, u'0') : QString();
}

} // namespace

// Each leading zero removed moves the point one place left, while trailing zeros leave it alone:
// 0012.50 arrives as 001250 with point 4 and ends as 125 with point 2.
void OracleDecimal::normalize()
{
    int lead = 0;
    while (lead < m_digits.size() && m_digits[lead] == u'0') ++lead;
    m_digits.remove(0, lead);
    m_pointPos -= lead;
    int end = int(m_digits.size());
    while (end > 0 && m_digits[end - 1] == u'0') --end;
    m_digits.truncate(end);
    // Zero has one form, no digits and no sign, so isZero() only tests for an empty string and a
    // value rounded to nothing never prints as "-0".
    if (m_digits.isEmpty()) {
        m_negative = false;
        m_pointPos = 0;
    }
}

OracleDecimal OracleDecimal::fromDouble(double v)
{
    // NaN and infinity have no decimal digits to read, so they end here.
    if (!std::isfinite(v)) throw data::DbError(QStringLiteral("ORA-01426: estouro numérico"));
    OracleDecimal d;
    if (v == 0) return d;
    // 15 significant digits: what a double holds exactly as a decimal.
    const QString s = QString::number(std::fabs(v), 'e', 14);  // d.ddddddddddddddde+XX
    const qsizetype e = s.indexOf(u'e');
    d.m_negative = v < 0;
    // 1234.5 is written 1.23450000000000e+03: the digits skip the point at index 1, and exponent 3
    // plus one gives the four digits before the point.
    d.m_digits = s.left(1) + s.mid(2, e - 2);
    d.m_pointPos = s.mid(e + 1).toInt() + 1;
    d.normalize();
    return d;
}

OracleDecimal OracleDecimal::fromInt(qint64 v)
{
    OracleDecimal d;
    // The magnitude is taken in unsigned arithmetic because negating the lowest qint64 as a signed
    // value would overflow.
    const quint64 mag = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    d.m_negative = v < 0;
    d.m_digits = QString::number(mag);
    d.m_pointPos = int(d.m_digits.size());
    d.normalize();
    return d;
}

// Writes *out only on success. ".5" and "5." are numbers, a lone sign or point is not, and blanks
// around the text are ignored.
bool OracleDecimal::fromText(const QString &text, OracleDecimal *out)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    OracleDecimal d;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) d.m_negative = t[i++] == u'-';
    bool anyDigit = false, point = false;
    int pointPos = 0;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            d.m_digits += c;
            anyDigit = true;
            if (!point) ++pointPos;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    // The exponent has to be the whole rest of the text. "1.5e3" counts one digit before the point
    // and the exponent moves that to 4, which is 1500.
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        bool ok = false;
        const int exp = t.mid(i + 1).toInt(&ok);
        if (!ok || std::abs(exp) > 400) return false;
        pointPos += exp;
        i = n;
    }
    if (i != n) return false;
    d.m_pointPos = pointPos;
    d.normalize();
    *out = d;
    return true;
}

OracleDecimal OracleDecimal::rounded(int scale) const
{
    // The number of leading digits that survive. For 1.25 at scale 1 it is 1 + 1 = 2: "12" stays,
    // the next digit 5 rounds it up, and the result is 1.3.
    const int keep = m_pointPos + scale;
    if (keep >= m_digits.size()) return *this;
    OracleDecimal r;
    // Below zero the first digit lies under the place that decides, as for 0.04 at scale 0.
    // Exactly zero must go on, because 0.5 at scale 0 still rounds up to 1.
    if (keep < 0) return r;
    r.m_negative = m_negative;
    r.m_pointPos = m_pointPos;
    r.m_digits = m_digits.left(keep);
    if (m_digits[keep] >= u'5') {
        // Carries through the nines. 9.96 at scale 1 keeps "99", which turns to "00"; the carry
        // then runs off the left end, so a 1 goes in front and the point moves right, giving 10.
        int k = keep - 1;
        while (k >= 0 && r.m_digits[k] == u'9') r.m_digits[k--] = u'0';
        if (k >= 0) {
            r.m_digits[k] = QChar(r.m_digits[k].unicode() + 1);
        } else {
            r.m_digits.prepend(u'1');
            ++r.m_pointPos;
        }
    }
    r.normalize();
    return r;
}

OracleDecimal OracleDecimal::truncated(int scale) const
{
    const int keep = m_pointPos + scale;
    if (keep >= m_digits.size()) return *this;
    OracleDecimal r;
    // With no digit kept the result is zero. Unlike rounded(), a count of exactly zero can stop
    // here too, since the first dropped digit has no say.
    if (keep <= 0) return r;
    r.m_negative = m_negative;
    r.m_pointPos = m_pointPos;
    r.m_digits = m_digits.left(keep);
    r.normalize();
    return r;
}

double OracleDecimal::toDouble() const
{
    if (isZero()) return 0.0;
    // 12.5 becomes "0.125e2". The C locale reads it, so the user's decimal separator has no
    // effect.
    const QString s = (m_negative ? QStringLiteral("-0.") : QStringLiteral("0.")) + m_digits + u'e'
        + QString::number(m_pointPos);
    return QLocale::c().toDouble(s);
}

bool OracleDecimal::toInt64(qint64 *out) const
{
    if (isZero()) {
        *out = 0;
        return true;
    }
    // A point inside the digits means a fraction, and more than 19 places cannot fit in a qint64.
    // Values of 19 places may still be too large; toLongLong() finds those and *out stays
    // untouched.
    if (m_pointPos < m_digits.size() || m_pointPos > 19) return false;
    bool ok = false;
    const QString s = (m_negative ? QStringLiteral("-") : QString()) + m_digits + zeros(m_pointPos - int(m_digits.size()));
    const qint64 v = s.toLongLong(&ok);
    if (ok) *out = v;
    return ok;
}

QString OracleDecimal::integerDigits() const
{
    // Zeros trimmed by normalize() come back here: 1200 is held as "12" with point 4 and gets two.
    if (m_pointPos <= 0) return QString();
    return m_digits.left(m_pointPos) + zeros(m_pointPos - int(m_digits.size()));
}

QString OracleDecimal::fractionDigits() const
{
    if (m_pointPos >= m_digits.size()) return QString();
    // A negative point position counts the zeros after the point: 0.05 is "5" with point -1, so
    // the fraction is "05".
    if (m_pointPos < 0) return zeros(-m_pointPos) + m_digits;
    return m_digits.mid(m_pointPos);
}

QString oracleNumberText(const OracleDecimal &d)
{
    if (d.isZero()) return QStringLiteral("0");
    const QString sign = d.isNegative() ? QStringLiteral("-") : QString();
    const QString ip = d.integerDigits(), fp = d.fractionDigits();
    // Oracle switches to scientific notation when the plain text would pass 40 characters.
    if (ip.size() > 40 || fp.size() > 40) {
        // Zeros at both ends are cut to leave the significant digits, and the exponent follows
        // from where the first one stood. 1.5e50 has 51 integer digits, so it prints 1.5E+50;
        // 1e-45 has 44 leading zeros, so it prints 1E-45.
        const QString all = (ip + fp);
        int lead = 0;
        while (lead < all.size() && all[lead] == u'0') ++lead;
        QString sig = all.mid(lead);
        while (sig.endsWith(u'0')) sig.chop(1);
        const int exp = int(ip.size()) - lead - 1;
        return sign + sig.left(1) + (sig.size() > 1 ? u'.' + sig.mid(1) : QString()) + u'E'
            + (exp < 0 ? u'-' : u'+') + QStringLiteral("%1").arg(std::abs(exp), 2, 10, QLatin1Char('0'));
    }
    return sign + ip + (fp.isEmpty() ? QString() : u'.' + fp);
}

namespace {

// A number format model of TO_CHAR, read: its digits before and after the
// decimal point (group separators as ','), its sign position, FM.
struct NumberFormat {
    enum class Sign { Default, Prefix, Suffix, Minus, Brackets };
    bool fm = false;
    Sign sign = Sign::Default;
    QString body;            // the digits part, G and D as ',' and '.'
    QString intFmt, decFmt;  // before and after the point
    bool hasPoint = false;
    int nInt = 0, nDec = 0;  // digit positions
};

// FM999G990D00 yields fm, the body "999,990.00", six integer positions and two decimals.
NumberFormat readNumberFormat(const QString &format)
{
    using Sign = NumberFormat::Sign;
    NumberFormat nf;
    const QString f = format.toUpper();
    const int n = int(f.size());
    int pos = 0;
    // FM is tested before S, so SFM99 is not accepted: the digit loop stops at F and the leftover
    // text matches no suffix.
    if (f.mid(pos, 2) == u"FM") {
        nf.fm = true;
        pos += 2;
    }
    if (pos < n && f[pos] == u'S') {
        nf.sign = Sign::Prefix;
        ++pos;
    }
    for (; pos < n; ++pos) {
        const QChar c = f[pos];
        if (c == u'9' || c == u'0' || c == u',' || c == u'.') nf.body += c;
        else if (c == u'G') nf.body += u',';
        else if (c == u'D') nf.body += u'.';
        else break;
    }
    const QString suffix = f.mid(pos);
    // The suffix must match whole, and only one sign mark is allowed, so S99MI throws.
    if (suffix == u"S" && nf.sign == Sign::Default) nf.sign = Sign::Suffix;
    else if (suffix == u"MI" && nf.sign == Sign::Default) nf.sign = Sign::Minus;
    else if (suffix == u"PR" && nf.sign == Sign::Default) nf.sign = Sign::Brackets;
    else if (!suffix.isEmpty()) badFormat();

    const qsizetype dot = nf.body.indexOf(u'.');
    if (nf.body.isEmpty() || nf.body.startsWith(u',') || nf.body.count(u'.') > 1) badFormat();
    nf.hasPoint = dot >= 0;
    nf.intFmt = dot < 0 ? nf.body : nf.body.left(dot);
    nf.decFmt = dot < 0 ? QString() : nf.body.mid(dot + 1);
    if (nf.decFmt.contains(u',')) badFormat();
    nf.nInt = int(nf.intFmt.count(u'9') + nf.intFmt.count(u'0'));
    nf.nDec = int(nf.decFmt.size());
    if (nf.nInt + nf.nDec == 0) badFormat();
    return nf;
}

// The integer part, filled from the right; leading positions are blank up to
// the leftmost '0' of the format, from which zeros are printed.
QString integerPart(const QString &digits, const NumberFormat &nf)
{
    const QString &intFmt = nf.intFmt;
    const qsizetype firstZero = intFmt.indexOf(u'0');
    QString intOut(intFmt.size(), u' ');
    // Digits go in from the right and step over separators: 1234 in 99,999 gives " 1,234". None is
    // left over, because oracleFormatNumber() has already turned away values with more digits than
    // positions.
    int di = int(digits.size()) - 1;
    int lastDigitPos = -1;
    for (int k = int(intFmt.size()) - 1; k >= 0; --k) {
        if (intFmt[k] == u',') continue;
        if (lastDigitPos < 0) lastDigitPos = k;
        if (di >= 0) intOut[k] = digits[di--];
        else if (firstZero >= 0 && k >= firstZero) intOut[k] = u'0';
    }
    // A value below one prints its zero only when the format has no decimals.
    if (digits.isEmpty() && firstZero < 0 && nf.nDec == 0 && lastDigitPos >= 0) intOut[lastDigitPos] = u'0';
    // A separator shows only to the right of something printed, so 12 in 9,999 gives three blanks
    // and "12", with no stray comma.
    bool printedLeft = false;
    for (int k = 0; k < intFmt.size(); ++k) {
        if (intFmt[k] == u',') intOut[k] = printedLeft ? u',' : u' ';
        else if (intOut[k] != u' ') printedLeft = true;
    }
    return intOut;
}

// The point and the decimals of `r` (already rounded to them); FM drops the
// trailing zeros that stand at '9's.
QString decimalPart(const OracleDecimal &r, const NumberFormat &nf)
{
    if (!nf.hasPoint) return QString();
    QString frac = r.fractionDigits();
    frac += zeros(nf.nDec - int(frac.size()));
    if (nf.fm) {
        // The trimming stops at a '0' of the format or a nonzero digit. The point itself stays, so
        // 5 in FM9.99 prints "5.".
        int keep = nf.nDec;
        while (keep > 0 && nf.decFmt[keep - 1] == u'9' && frac[keep - 1] == u'0') --keep;
        frac.truncate(keep);
    }
    return u'.' + frac;
}

int firstNonBlank(const QString &s)
{
    int k = 0;
    while (k < s.size() && s[k] == u' ') ++k;
    return k;
}

// The digits with the sign where the format puts it.
QString withSign(const QString &out, bool negative, const NumberFormat &nf)
{
    using Sign = NumberFormat::Sign;
    const auto stripLeading = [](const QString &s) { return s.mid(firstNonBlank(s)); };
    switch (nf.sign) {
    case Sign::Default:
    case Sign::Prefix: {
        const QChar signChar = negative ? u'-' : (nf.sign == Sign::Prefix ? u'+' : u' ');
        if (nf.fm) return (signChar == u' ' ? QString() : QString(signChar)) + stripLeading(out);
        // The added blank shifts the text by one, so the index of the first printed character in
        // `out` is the cell just before it in `res`: -12 in 999 gives " -12".
        QString res = u' ' + out;
        res[firstNonBlank(out)] = signChar;
        return res;
    }
    case Sign::Suffix:
        return (nf.fm ? stripLeading(out) : out) + (negative ? u'-' : u'+');
    case Sign::Minus:
        if (nf.fm) return stripLeading(out) + (negative ? QStringLiteral("-") : QString());
        // A positive value keeps a blank in the sign column so that it lines up with negative
        // ones.
        return out + (negative ? u'-' : u' ');
    case Sign::Brackets: {
        if (nf.fm) return negative ? u'<' + stripLeading(out) + u'>' : stripLeading(out);
        QString res = u' ' + out + u' ';
        if (negative) {
            res[firstNonBlank(out)] = u'<';
            res[res.size() - 1] = u'>';
        }
        return res;
    }
    }
    return out;
}

} // namespace

QString oracleFormatNumber(const OracleDecimal &d, const QString &format)
{
    const NumberFormat nf = readNumberFormat(format);
    const int width = int(nf.body.size()) + (nf.sign == NumberFormat::Sign::Brackets ? 2 : 1);
    // Rounding comes before the width test because it can add an integer digit: 9.99 in 9.9
    // becomes 10.0, no longer fits and prints "####".
    const OracleDecimal r = d.rounded(nf.nDec);
    const QString digits = r.integerDigits();
    // A value wider than the format prints as '#' signs.
    if (digits.size() > nf.nInt) return QString(width, u'#');
    return withSign(integerPart(digits, nf) + decimalPart(r, nf), r.isNegative(), nf);
}

} // namespace embedded_db
