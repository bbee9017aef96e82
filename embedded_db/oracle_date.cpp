/*
 * Turns dates into text and text into dates under an Oracle format model. Both directions first
 * cut the format into elements with parseFormat. Formatting then appends one piece of text per
 * element, while parsing hands each element to a DateReader, which moves a cursor through the
 * input and overwrites the parts of a date that starts at the current year and month, day 1,
 * midnight. The calendar day and the clock time are checked together at the end, once the whole
 * text is used up. Failures are thrown as data::DbError with an ORA code, and no state outlives a
 * call.
 */
#include "oracle_date.h"

#include "data/db_error.h"

#include <array>

namespace embedded_db {

namespace {

// Spellings that behave alike share one kind: HH and HH12, or AM and PM, where the hour of the
// date decides what is written and not the spelling in the format.
enum class El {
    Literal, Fm, Fx, Yyyy, Rrrr, Yyy, Yy, Y, Rr, Month, Mon, Mm, Ddd, Dd, D, Day, Dy,
    Hh12, Hh24, Mi, Ss, Sssss, Meridian, MeridianDots, Q,
};

// One element of a parsed date format model.
struct Element {
    El kind;
    // A quoted literal is kept without its quotes.
    QString text;  // as written in the format (for the letter case of names, and literals)
};

// The spelling of a format element.
struct Pattern {
    // Upper case, because it is compared with the upper-cased format.
    const char *name;
    El kind;
};

// Longest first, so that DDD wins over DD and D.
const Pattern kPatterns[] = {
    {"SSSSS", El::Sssss}, {"MONTH", El::Month}, {"YYYY", El::Yyyy}, {"RRRR", El::Rrrr},
    {"HH24", El::Hh24}, {"HH12", El::Hh12}, {"A.M.", El::MeridianDots}, {"P.M.", El::MeridianDots},
    {"YYY", El::Yyy}, {"DDD", El::Ddd}, {"DAY", El::Day}, {"MON", El::Mon},
    {"YY", El::Yy}, {"RR", El::Rr}, {"MM", El::Mm}, {"DD", El::Dd}, {"DY", El::Dy}, {"HH", El::Hh12},
    {"MI", El::Mi}, {"SS", El::Ss}, {"AM", El::Meridian}, {"PM", El::Meridian}, {"FM", El::Fm}, {"FX", El::Fx},
    {"Y", El::Y}, {"D", El::D}, {"Q", El::Q},
};

// English short names are the first three letters of these, so they need no table of their own.
const std::array<const char *, 12> kMonthsEn = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                                "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Holds characters beyond ASCII, so the names must be decoded as UTF-8 before they are measured or
// compared.
const std::array<const char *, 12> kMonthsPt = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO",
                                                "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const std::array<const char *, 12> kMonAbbrPt = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                                 "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Sunday first, as Oracle's D element counts in both territories.
const std::array<const char *, 7> kDaysEn = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const std::array<const char *, 7> kDaysPt = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                                             "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const std::array<const char *, 7> kDyPt = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// `m` counts from 1 to 12 and is not checked here; the tables count from 0.
QString monthName(int m, bool abbr, bool pt)
{
    if (pt) return QString::fromUtf8(abbr ? kMonAbbrPt[m - 1] : kMonthsPt[m - 1]);
    const QString full = QString::fromUtf8(kMonthsEn[m - 1]);
    return abbr ? full.left(3) : full;
}

// `dow0` counts from 0 for Sunday to 6 for Saturday, unlike the month number of monthName, which
// starts at 1.
QString dayName(int dow0, bool abbr, bool pt)
{
    if (pt) return QString::fromUtf8(abbr ? kDyPt[dow0] : kDaysPt[dow0]);
    const QString full = QString::fromUtf8(kDaysEn[dow0]);
    return abbr ? full.left(3) : full;
}

// The width to which unswitched MONTH and DAY are padded, counted in decoded characters so that Ç
// is one: 9 for the months in both languages, 9 for English days (WEDNESDAY), 13 for Portuguese
// ones (SEGUNDA-FEIRA).
int longestName(bool months, bool pt)
{
    int w = 0;
    for (int i = 0; i < (months ? 12 : 7); ++i) {
        const QString s = months ? monthName(i + 1, false, pt) : dayName(i, false, pt);
        w = std::max(w, int(s.size()));
    }
    return w;
}

// The letter case of a name follows the element as written: MON, Mon or mon.
QString withCase(const QString &upperName, const QString &written)
{
    if (written.isEmpty() || written[0].isLower()) return upperName.toLower();
    // The second character tells Mon from MON. In A.M. it is a dot, which is not lower case, so
    // the text stays in capitals.
    if (written.size() > 1 && written[1].isLower()) return upperName.left(1) + upperName.mid(1).toLower();
    return upperName;
}

// Marked noreturn so that callers can end a branch with it and need no return value after it.
[[noreturn]] void fail(const char *message)
{
    throw data::DbError(QString::fromUtf8(message));
}

// Cuts the format from left to right into elements. "DD/MM/YYYY" gives DD, the literal "/", MM,
// the literal "/" and YYYY.
QVector<Element> parseFormat(const QString &format)
{
    QVector<Element> out;
    // Elements are matched on this copy but their text is cut from the original, so that the
    // letter case is still there for withCase.
    const QString up = format.toUpper();
    int i = 0;
    const int n = int(format.size());
    while (i < n) {
        const QChar c = format[i];
        if (c == u'"') {
            qsizetype j = format.indexOf(u'"', i + 1);
            // A quote that is never closed makes the whole format invalid.
            if (j < 0) fail("ORA-01821: formato de data não reconhecido");
            out.push_back({El::Literal, format.mid(i + 1, j - i - 1)});
            i = int(j) + 1;
            continue;
        }
        // Each punctuation mark or blank becomes a literal of exactly one character; readLiteral
        // relies on that size to match it loosely.
        if (!c.isLetterOrNumber()) {
            out.push_back({El::Literal, QString(c)});
            ++i;
            continue;
        }
        bool matched = false;
        // The first spelling that fits wins, so "HH24MI" is read as HH24 and MI, never as HH
        // followed by a stray 24.
        for (const Pattern &p : kPatterns) {
            const QString name = QString::fromLatin1(p.name);
            if (up.mid(i, name.size()) == name) {
                out.push_back({p.kind, format.mid(i, name.size())});
                i += int(name.size());
                matched = true;
                break;
            }
        }
        if (!matched) fail("ORA-01821: formato de data não reconhecido");
    }
    return out;
}

// Pads with zeros to `width` unless FM is on: 7 with width 2 gives "07", or "7" under FM. A longer
// number is not cut.
QString number(int v, int width, bool fm)
{
    return fm ? QString::number(v) : QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

} // namespace

NlsSettings NlsSettings::suiteSettings()
{
    NlsSettings s;
    s.dateFormat = QStringLiteral("DD/MM/YYYY");
    s.portuguese = true;
    return s;
}

// Walks the elements in order; 5 March 2024 14:07 under "DD/MM/YYYY HH24:MI" gives "05/03/2024
// 14:07".
QString oracleFormatDate(const QDateTime &dt, const QString &format, const NlsSettings &nls)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool fm = false;
    QString out;
    for (const Element &e : parseFormat(format)) {
        switch (e.kind) {
        case El::Literal: out += e.text; break;
        // FM is a switch that holds until the next FM: the same day under "FMDD/FMMM" gives
        // "5/03".
        case El::Fm: fm = !fm; break;
        case El::Fx: break;
        case El::Yyyy: case El::Rrrr: out += number(d.year(), 4, fm); break;
        case El::Yyy: out += number(d.year() % 1000, 3, fm); break;
        case El::Yy: case El::Rr: out += number(d.year() % 100, 2, fm); break;
        case El::Y: out += QString::number(d.year() % 10); break;
        case El::Mm: out += number(d.month(), 2, fm); break;
        case El::Mon: out += withCase(monthName(d.month(), true, nls.portuguese), e.text); break;
        case El::Month: {
            QString name = withCase(monthName(d.month(), false, nls.portuguese), e.text);
            // Names are filled with blanks to the longest one, so MAIO takes 9 characters; FM
            // leaves the blanks out.
            if (!fm) name = name.leftJustified(longestName(true, nls.portuguese));
            out += name;
            break;
        }
        case El::Ddd: out += number(d.dayOfYear(), 3, fm); break;
        case El::Dd: out += number(d.day(), 2, fm); break;
        // Qt counts Monday as 1 and Sunday as 7; the remainder by 7 plus 1 makes Sunday 1 and
        // Saturday 7. DY and DAY use the bare remainder as a table index, with Sunday at 0.
        case El::D: out += QString::number(d.dayOfWeek() % 7 + 1); break;
        case El::Dy: out += withCase(dayName(d.dayOfWeek() % 7, true, nls.portuguese), e.text); break;
        case El::Day: {
            QString name = withCase(dayName(d.dayOfWeek() % 7, false, nls.portuguese), e.text);
            if (!fm) name = name.leftJustified(longestName(false, nls.portuguese));
            out += name;
            break;
        }
        // Hours 0 and 12 are both written as 12, and 13 as 1.
        case El::Hh12: out += number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fm); break;
        case El::Hh24: out += number(t.hour(), 2, fm); break;
        case El::Mi: out += number(t.minute(), 2, fm); break;
        case El::Ss: out += number(t.second(), 2, fm); break;
        // Seconds since midnight: 01:00:05 gives "03605".
        case El::Sssss: out += number(t.msecsSinceStartOfDay() / 1000, 5, fm); break;
        case El::Meridian: out += withCase(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), e.text); break;
        case El::MeridianDots:
            out += withCase(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), e.text);
            break;
        // Integer division groups the months by three: May is (5 - 1) / 3 + 1 = 2.
        case El::Q: out += QString::number((d.month() - 1) / 3 + 1); break;
        }
    }
    return out;
}

namespace {

// Reads a text after the elements of a format, one at a time, into the parts
// of a date; fails with Oracle's error where the text does not fit.
class DateReader {
public:
    // Keeps references to `text` and `nls`, so both must outlive the reader. The year and month
    // start from `today`, which gives the defaults for formats that leave them out.
    DateReader(const QString &text, const NlsSettings &nls, const QDate &today)
        : m_text(text), m_n(int(text.size())), m_nls(nls), m_today(today), m_year(today.year()), m_month(today.month())
    {
    }

    // Call it once per element, in the order of the format, and then result() once.
    void read(const Element &e);
    QDateTime result();

private:
    int readNumber(int maxDigits);
    int readName(bool months);
    int fourOrRr(int digitsRead, int value) const;
    void readLiteral(const QString &literal);
    void readDayOfYear();
    void readSecondsOfDay();
    void readMeridian(bool dots);

    const QString &m_text;
    const int m_n;
    const NlsSettings &m_nls;
    const QDate m_today;
    // The cursor: the index of the first character not yet read.
    int m_i = 0;
    int m_year, m_month, m_day = 1;
    int m_hour = 0, m_minute = 0, m_second = 0;
    // -1 until a 12-hour element is read. It is kept apart from m_hour because AM or PM may come
    // before or after it in the text.
    int m_hour12 = -1;
    bool m_pm = false, m_meridian = false;
};

// Takes at most `maxDigits` digits but is content with fewer. So "5/3/2024" fits DD/MM/YYYY, and
// "05032024" is still cut in the right places. Callers ask for five digits at most, so the
// conversion cannot overflow.
int DateReader::readNumber(int maxDigits)
{
    const int start = m_i;
    while (m_i < m_n && m_i - start < maxDigits && m_text[m_i].isDigit()) ++m_i;
    if (m_i == start) fail("ORA-01858: foi encontrado um caractere não numérico onde se esperava um numérico");
    return m_text.mid(start, m_i - start).toInt();
}

// The longest month or day name, of either form, that the text starts with.
int DateReader::readName(bool months)
{
    // The longest match must win: for "MARÇO" the short form MAR fits too, and taking it would
    // leave "ÇO" to break the next element.
    int best = -1, bestLen = 0;
    for (int k = 0; k < (months ? 12 : 7); ++k) {
        for (bool abbr : {false, true}) {
            const QString name = months ? monthName(k + 1, abbr, m_nls.portuguese) : dayName(k, abbr, m_nls.portuguese);
            if (name.size() > bestLen && m_text.mid(m_i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                best = k;
                bestLen = int(name.size());
            }
        }
    }
    if (best < 0) {
        if (months) fail("ORA-01843: mês não é válido");
        fail("ORA-01846: dia da semana não é válido");
    }
    m_i += bestLen;
    // The index counts from 0; for months the caller adds 1.
    return best;
}

// RR and RRRR given two digits: the year nearest the current one's century.
int DateReader::fourOrRr(int digitsRead, int value) const
{
    // Three or four digits are a year in full and stand as they are.
    if (digitsRead > 2) return value;
    const int cur = m_today.year();
    const int century = cur / 100 * 100, curYy = cur % 100;
    // With today in 2024, 49 gives 2049 and 50 gives 1950. With today in 2060, the line below
    // gives 2149 for 49 and 2050 for 50.
    if (curYy < 50) return value < 50 ? century + value : century - 100 + value;
    return value < 50 ? century + 100 + value : century + value;
}

void DateReader::readLiteral(const QString &literal)
{
    if (literal.size() == 1 && !literal[0].isLetterOrNumber()) {
        // Punctuation matches any punctuation (or none) in the text.
        while (m_i < m_n && !m_text[m_i].isLetterOrNumber()) ++m_i;
        return;
    }
    // Longer or alphanumeric literals must be present in the text, letter case aside.
    if (m_text.mid(m_i, literal.size()).compare(literal, Qt::CaseInsensitive) != 0)
        fail("ORA-01861: o literal não corresponde à string de formato");
    m_i += int(literal.size());
}

void DateReader::readDayOfYear()
{
    const int doy = readNumber(3);
    // Counting on from 1 January takes care of leap years: day 60 is 29 February in 2024 and 1
    // March in 2023.
    const QDate dd = QDate(m_year, 1, 1).addDays(doy - 1);
    // Day 366 of a common year falls into the next year, which is how it is found and refused.
    if (doy < 1 || dd.year() != m_year) fail("ORA-01848: o dia do ano deve estar entre 1 e 365 (366 para ano bissexto)");
    m_month = dd.month();
    m_day = dd.day();
}

void DateReader::readSecondsOfDay()
{
    const int s = readNumber(5);
    if (s > 86399) fail("ORA-01853: os segundos do dia devem estar entre 0 e 86399");
    // 45296 splits into 12 hours, 34 minutes and 56 seconds.
    m_hour = s / 3600;
    m_minute = s / 60 % 60;
    m_second = s % 60;
}

void DateReader::readMeridian(bool dots)
{
    // Only notes the half of the day; result() joins it with the hour, whichever of them was read
    // first.
    m_meridian = true;
    const QString rest = m_text.mid(m_i, dots ? 4 : 2).toUpper();
    if (rest.startsWith(u'P')) m_pm = true;
    else if (!rest.startsWith(u'A')) fail("ORA-01855: AM/A.M. ou PM/P.M. obrigatório");
    m_i += dots ? 4 : 2;
}

// Each element overwrites its own part of the date, so when a part is given twice the later one
// counts.
void DateReader::read(const Element &e)
{
    switch (e.kind) {
    case El::Literal: readLiteral(e.text); break;
    case El::Fm: case El::Fx: break;
    case El::Yyyy: m_year = readNumber(4); break;
    // The distance the cursor moved tells how many digits there were: "24" goes through the RR
    // rule, "2024" does not.
    case El::Rrrr: { const int s = m_i; const int v = readNumber(4); m_year = fourOrRr(m_i - s, v); break; }
    case El::Rr: m_year = fourOrRr(2, readNumber(2)); break;
    case El::Yyy: m_year = m_today.year() / 1000 * 1000 + readNumber(3); break;
    // Stays in the current century, unlike RR: in 2024, "99" gives 2099 here and 1999 under RR.
    case El::Yy: m_year = m_today.year() / 100 * 100 + readNumber(2); break;
    case El::Y: m_year = m_today.year() / 10 * 10 + readNumber(1); break;
    case El::Mm: m_month = readNumber(2); break;
    case El::Mon: case El::Month: m_month = readName(true) + 1; break;
    case El::Dd: m_day = readNumber(2); break;
    case El::Ddd: readDayOfYear(); break;
    // The weekday, in digits or as a name, and the quarter are read past and dropped; they are not
    // compared with the date.
    case El::D: readNumber(1); break;
    case El::Dy: case El::Day: readName(false); break;
    case El::Hh12: m_hour12 = readNumber(2); break;
    case El::Hh24: m_hour = readNumber(2); break;
    case El::Mi: m_minute = readNumber(2); break;
    case El::Ss: m_second = readNumber(2); break;
    case El::Sssss: readSecondsOfDay(); break;
    case El::Meridian: readMeridian(false); break;
    case El::MeridianDots: readMeridian(true); break;
    case El::Q: readNumber(1); break;
    }
}

// The date read, once the whole text is: every part in its range.
QDateTime DateReader::result()
{
    while (m_i < m_n && m_text[m_i].isSpace()) ++m_i;
    // Only trailing blanks may be left over; any other rest means that the text is longer than the
    // format.
    if (m_i < m_n) fail("ORA-01830: a máscara do formato de data termina antes de converter toda a string de entrada");
    if (m_hour12 >= 0) {
        if (m_hour12 < 1 || m_hour12 > 12) fail("ORA-01849: a hora deve estar entre 1 e 12");
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 1 PM is 13. Without AM or PM the hour counts as morning.
        m_hour = m_hour12 % 12 + (m_meridian && m_pm ? 12 : 0);
    }
    // The order matters: the day check below builds a QDate from the year and month, which must be
    // valid by then.
    if (m_year < 1 || m_year > 9999) fail("ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0");
    if (m_month < 1 || m_month > 12) fail("ORA-01843: mês não é válido");
    if (m_day < 1 || m_day > QDate(m_year, m_month, 1).daysInMonth())
        fail("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês");
    if (m_hour > 23) fail("ORA-01850: a hora deve estar entre 0 e 23");
    if (m_minute > 59) fail("ORA-01851: os minutos devem estar entre 0 e 59");
    if (m_second > 59) fail("ORA-01852: os segundos devem estar entre 0 e 59");
    // In UTC no daylight-saving change can make a time of day missing or double.
    return QDateTime(QDate(m_year, m_month, m_day), QTime(m_hour, m_minute, m_second), Qt::UTC);
}

} // namespace

// Defaults serve only for parts that the format lacks. A text shorter than its format fails:
// "05/03" under DD/MM/YYYY ends with ORA-01858 when the year finds no digits.
QDateTime oracleParseDate(const QString &text, const QString &format, const NlsSettings &nls, const QDate &today)
{
    DateReader reader(text, nls, today);
    for (const Element &e : parseFormat(format)) reader.read(e);
    return reader.result();
}

} // namespace embedded_db
