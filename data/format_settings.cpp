/*
 * Turns numbers and dates into text and back, using one set of separators and formats shared by
 * the whole process. initFormatSettings or pinBrazilianPortuguese fills that set; the other
 * functions read it afresh on each call, so a change affects later texts only. formatFixed lets
 * roundDecimal settle the digits first, then adds grouping, separator and sign. No lock guards the
 * set, so fill it before other threads format or parse.
 */
#include "format_settings.h"

#include <cmath>

namespace data {

FormatSettings &formatSettings()
{
    static FormatSettings settings;
    return settings;
}

QLocale userLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return system;
}

void initFormatSettings(const QLocale &locale)
{
    FormatSettings &f = formatSettings();
    // Only the first character of the locale's text is kept, since the settings hold single
    // characters.
    f.decimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    f.thousandSeparator = locale.groupSeparator().isEmpty() ? QChar(u',') : locale.groupSeparator().at(0);
    const QString sd = locale.dateFormat(QLocale::ShortFormat);
    f.dateSeparator = u'/';
    // The separator between the numeric parts of the locale's short date
    // ("dd/MM/yyyy", "d.M.yy"); a date written with month names keeps "/".
    for (QChar c : sd) {
        if (!c.isLetter() && !c.isSpace() && c != u'\'') {
            f.dateSeparator = c;
            break;
        }
    }
    f.timeSeparator = u':';
    f.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    f.longTimeFormat = QStringLiteral("hh:nn:ss");
}

void pinBrazilianPortuguese()
{
    FormatSettings &f = formatSettings();
    f.decimalSeparator = u',';
    f.thousandSeparator = u'.';
    f.dateSeparator = u'/';
    f.timeSeparator = u':';
    f.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    f.longTimeFormat = QStringLiteral("hh:nn:ss");
}

QString formatDateTime(const QString &format, const QDateTime &dt)
{
    const FormatSettings &fs = formatSettings();
    QString out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int n = int(format.size());
    int i = 0;
    // Length of the run of one letter starting at i, letter case ignored; the run length chooses
    // between the plain and the zero-padded form.
    auto count = [&](QChar c) {
        int k = 0;
        while (i + k < n && format[i + k].toLower() == c) ++k;
        return k;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            // A quote that is never closed takes the rest of the format as literal text: j becomes
            // n, and i then lands past the end, which stops the loop.
            int j = int(format.indexOf(c, i + 1));
            if (j < 0) j = n;
            out += format.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == u'/') {
            out += fs.dateSeparator;
            ++i;
        } else if (c == u':') {
            out += fs.timeSeparator;
            ++i;
        } else if (lc == u'd') {
            const int k = count(u'd');
            out += k >= 2 ? two(d.day()) : QString::number(d.day());
            i += k;
        } else if (lc == u'm') {
            const int k = count(u'm');
            out += k >= 2 ? two(d.month()) : QString::number(d.month());
            i += k;
        } else if (lc == u'y') {
            const int k = count(u'y');
            // One or two letters give the last two digits (2024 as 24); three or more give at
            // least four digits.
            out += k <= 2 ? two(d.year() % 100) : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            i += k;
        } else if (lc == u'h') {
            const int k = count(u'h');
            out += k >= 2 ? two(t.hour()) : QString::number(t.hour());
            i += k;
        } else if (lc == u'n') {
            const int k = count(u'n');
            out += k >= 2 ? two(t.minute()) : QString::number(t.minute());
            i += k;
        } else if (lc == u's') {
            const int k = count(u's');
            out += k >= 2 ? two(t.second()) : QString::number(t.second());
            i += k;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString formatDate(const QDate &d)
{
    if (!d.isValid()) return QString();
    // Midnight exists on every date in UTC, while a local zone may skip it when daylight saving
    // begins.
    return formatDateTime(formatSettings().shortDateFormat, QDateTime(d, QTime(0, 0), Qt::UTC));
}

QString dateTimeToStr(const QDateTime &dt)
{
    if (!dt.isValid()) return QString();
    QString s = formatDate(dt.date());
    // The test includes milliseconds, so half a second past midnight still prints a time, as
    // 00:00:00. A value at exactly midnight reads as a date alone.
    if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + formatDateTime(formatSettings().longTimeFormat, dt);
    return s;
}

QDate parseShortDate(const QString &text)
{
    // Empty parts are kept, so "1//2024" still splits in three and is then refused because its
    // month is no number.
    const QStringList parts = text.trimmed().split(formatSettings().dateSeparator);
    if (parts.size() != 3) return QDate();
    bool okD = false, okM = false, okY = false;
    const int day = parts[0].trimmed().toInt(&okD);
    const int month = parts[1].trimmed().toInt(&okM);
    int year = parts[2].trimmed().toInt(&okY);
    if (!okD || !okM || !okY) return QDate();
    // The typed length decides, not the value: "49" is 2049 and "50" is 1950, but "0049" stays
    // year 49.
    if (parts[2].trimmed().size() <= 2) year += year < 50 ? 2000 : 1900;
    return QDate(year, month, day);  // invalid when the day or month is out of range
}

bool DecimalDigits::isZero() const
{
    for (QChar c : intPart) if (c != u'0') return false;
    for (QChar c : fracPart) if (c != u'0') return false;
    return true;
}

// Works on decimal text, so no binary arithmetic disturbs the digits. The sign is dropped here and
// the caller puts it back. `decimals` must not be negative, as it indexes and cuts the fraction.
DecimalDigits roundDecimal(double value, int decimals)
{
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(u'.');
    QString ip = dot < 0 ? text : text.left(dot);
    QString fp = dot < 0 ? QString() : text.mid(dot + 1);
    bool roundUp = false;
    if (fp.size() > decimals) {
        // The first dropped digit settles the rounding. For 1.005 at two decimals the fraction
        // "005" has a 5 at index 2, so it is cut to "00" and the carry below turns "100" into
        // "101", read as 1 and 01.
        roundUp = fp[decimals] >= u'5';
        fp.truncate(decimals);
    }
    while (fp.size() < decimals) fp += u'0';
    if (roundUp) {
        QString all = ip + fp;
        qsizetype k = all.size() - 1;
        for (; k >= 0; --k) {
            if (all[k] == u'9') {
                all[k] = u'0';
            } else {
                all[k] = QChar(all[k].unicode() + 1);
                break;
            }
        }
        // The carry ran through every digit: 9.995 at two decimals goes from "999" to "000", then
        // "1000", which splits into 10 and 00.
        if (k < 0) all.prepend(u'1');
        ip = all.left(all.size() - decimals);
        fp = all.right(decimals);
    }
    qsizetype lead = 0;
    while (lead < ip.size() && ip[lead] == u'0') ++lead;
    // A lone "0" is stripped as well, so 0.5 has an empty integer part; formatFixed writes the
    // zero back.
    return {ip.mid(lead), fp};
}

QString formatFixed(double value, int decimals, bool grouped)
{
    const FormatSettings &fs = formatSettings();
    // These have no digits for roundDecimal to split, so they leave before it, without the
    // module's separators.
    if (std::isnan(value) || std::isinf(value)) return QString::number(value);
    const DecimalDigits rounded = roundDecimal(value, decimals);
    QString intPart = rounded.intPart.isEmpty() ? QStringLiteral("0") : rounded.intPart;
    const QString &frac = rounded.fracPart;
    if (grouped) {
        QString g;
        const int len = int(intPart.size());
        for (int i = 0; i < len; ++i) {
            // A separator goes before a digit when the digits left, itself included, are a
            // multiple of three: 1234567 gets one at i = 1 and i = 4, giving 1.234.567 in Brazil.
            if (i > 0 && (len - i) % 3 == 0) g += fs.thousandSeparator;
            g += intPart[i];
        }
        intPart = g;
    }
    QString out = intPart;
    if (decimals > 0) out += fs.decimalSeparator + frac;
    // The sign is judged after rounding, so -0.004 at two decimals prints as 0,00 and not -0,00.
    const bool negative = value < 0 && !rounded.isZero();
    return negative ? QLatin1Char('-') + out : out;
}

QString floatToStr(double value)
{
    // Fifteen digits hide binary noise (0.1 + 0.2 prints as 0,3). From 1e15 upwards the text turns
    // to exponent form.
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', formatSettings().decimalSeparator);
    return s;
}

double strToFloat(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    const QChar decimal = formatSettings().decimalSeparator;
    *ok = false;
    // The point must be refused before the replacement below, after which it could not be told
    // from the user's decimal separator.
    if (s.isEmpty() || (decimal != u'.' && s.contains(u'.'))) return 0;
    s.replace(decimal, u'.');
    QLocale c = QLocale::c();
    // Without this option the C locale would take a comma as grouping and, where the decimal
    // separator is a point, read "1,234" as 1234.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(s, ok);
    // An infinite or not-a-number result counts as a failure too, and the caller gets 0.
    if (*ok && !std::isfinite(v)) *ok = false;
    return *ok ? v : 0;
}

} // namespace data
