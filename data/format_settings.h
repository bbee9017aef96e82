#pragma once
// Module-wide number and date format settings: decimal and thousands separators,
// date and time separators and the short date format. Taken from the user's
// locale at load, with the short date format forced to dd/mm/yyyy; tests pin
// Brazilian Portuguese so texts are stable.

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace data {

struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    // Date format in the module's notation: d, dd, m, mm, yy, yyyy, h, hh, n, nn,
    // s, ss; "/" and ":" stand for the separators above; text in double quotes is literal.
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
};

FormatSettings &formatSettings();

// The locale whose conventions the user sees: the system's, or Brazilian
// Portuguese when the process has no regional settings (C or POSIX, as under
// cron or on a bare server).
QLocale userLocale();
// Separators from the given locale, short date format dd/mm/yyyy.
void initFormatSettings(const QLocale &locale = userLocale());
// Brazilian Portuguese: decimal comma, full-stop grouping, "/" and ":".
void pinBrazilianPortuguese();

// Date-time text in the module's notation (see FormatSettings).
QString formatDateTime(const QString &format, const QDateTime &dt);
QString formatDate(const QDate &d);               // short date format
QString dateTimeToStr(const QDateTime &dt);       // short date, and the time when not midnight
// Parses a date typed in the short date format (day, month, year in that order,
// separated by the date separator); an invalid QDate when it is not a date.
QDate parseShortDate(const QString &text);

// |value| rounded to `decimals` places, half away from zero, working on the
// shortest decimal text that reads back as the same double (so 1.005 is 1.01,
// as the user typed it, and no cent moves however large the value).
struct DecimalDigits {
    QString intPart;   // no leading zeros; empty for a zero integer part
    QString fracPart;  // exactly the asked number of decimals
    bool isZero() const;
};
DecimalDigits roundDecimal(double value, int decimals);

// Fixed notation with `decimals` digits (rounded half away from zero), with or
// without thousands grouping, with the module's separators.
QString formatFixed(double value, int decimals, bool grouped);
// Shortest general notation with the module's decimal separator (15 significant digits).
QString floatToStr(double value);
// A number typed with the module's decimal separator, blanks around it allowed;
// no grouping, and no point when the separator is another character (in
// Brazil "1.5" is no number). *ok tells whether the text was a finite number.
double strToFloat(const QString &text, bool *ok);

} // namespace data
