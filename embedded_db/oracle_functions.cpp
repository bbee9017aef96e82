/*
 * Gives a SQLite connection Oracle's built-in functions and the suite's server routines.
 * registerOracleFunctions walks kFunctions and registers each entry with the ServerSession as its
 * user data, from which the functions take the language settings, user, company and role. SQLite
 * calls an entry through guarded, which turns a thrown exception into an error of the statement,
 * so the functions below simply throw. Shared converters read the arguments by Oracle's rules:
 * empty text counts as null, and a text of 19 characters in the canonical form counts as a date.
 * The session belongs to the connection and is deleted with it.
 */
#include "oracle_functions.h"

#include "data/db_error.h"
#include "data/field_types.h"
#include "embedded_server.h"
#include "oracle_date.h"
#include "oracle_number.h"
#include "server_session.h"

#include <sqlite3.h>

#include <cmath>
#include <functional>

namespace embedded_db {

namespace {

using Args = sqlite3_value **;

// Valid only in functions registered by registerOracleFunctions, which hands over the session as
// user data.
ServerSession *sessionOf(sqlite3_context *ctx)
{
    return static_cast<ServerSession *>(sqlite3_user_data(ctx));
}

[[noreturn]] void fail(const char *message)
{
    throw data::DbError(QString::fromUtf8(message));
}

// Oracle does not tell the empty string from NULL.
bool isNull(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// Gives a number SQLite's own text for it; where Oracle's default text is wanted, use textOf.
QString rawText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // The other half of the rule in isNull: an empty result leaves as NULL, so a function such as
    // TRIM on blanks gives NULL.
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `u` is gone when this
    // returns.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Canonical date text "YYYY-MM-DD HH:MM:SS", the stored form of DATE values.
bool isDateText(sqlite3_value *v)
{
    // The length is tested first, so the loop can read 19 bytes without running past the end.
    if (sqlite3_value_type(v) != SQLITE_TEXT || sqlite3_value_bytes(v) != 19) return false;
    const unsigned char *t = sqlite3_value_text(v);
    for (int i = 0; i < 19; ++i) {
        // The '0' stands for "a digit here". Only the shape is tested: month 13 would pass, and it
        // is dateOf that rejects a value that is no real date.
        const char expect = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (expect == '0' ? !(t[i] >= '0' && t[i] <= '9') : t[i] != expect) return false;
    }
    return true;
}

QDateTime dateOf(sqlite3_value *v)
{
    const QDateTime dt = textToDate(rawText(v));
    if (!dt.isValid()) fail("ORA-01861: o literal não corresponde à string de formato");
    return dt;
}

void resultDate(sqlite3_context *ctx, const QDateTime &dt)
{
    resultText(ctx, dateToText(dt));
}

// NULL, BLOB and text that is no number all end in ORA-01722, so callers test for null first.
OracleDecimal decimalOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return OracleDecimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return OracleDecimal::fromDouble(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        OracleDecimal d;
        if (OracleDecimal::fromText(rawText(v), &d)) return d;
        break;
    }
    default:
        break;
    }
    fail("ORA-01722: número inválido");
}

// Drops the fraction, so a position of 2.9 counts as 2. A value beyond 64 bits is an error and
// does not wrap.
qint64 integerOf(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    qint64 out = 0;
    if (!decimalOf(v).truncated(0).toInt64(&out)) fail("ORA-01426: estouro numérico");
    return out;
}

void resultDecimal(sqlite3_context *ctx, const OracleDecimal &d)
{
    // What fits a 64-bit integer goes back as INTEGER, and the rest as a double. Functions further
    // out then see an integer and can take their exact integer path.
    qint64 i = 0;
    if (d.toInt64(&i)) sqlite3_result_int64(ctx, i);
    else sqlite3_result_double(ctx, d.toDouble());
}

// Looks at the storage class alone: the text '12' is not a number here, though decimalOf can
// convert it.
bool isNumber(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A value as text the way Oracle converts it implicitly: numbers by their default text.
QString textOf(sqlite3_value *v)
{
    // A date comes out in its canonical form, not in the session's format; dateText does the
    // latter.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: case SQLITE_FLOAT: return oracleNumberText(decimalOf(v));
    case SQLITE_BLOB: fail("ORA-00932: tipos de dados inconsistentes: esperava CHAR; obteve BLOB");
    default: return rawText(v);
    }
}

// Reads the language settings at each call, so a change by fnSetNls shows in the next conversion.
QString dateText(sqlite3_context *ctx, sqlite3_value *v, const QString &format)
{
    return oracleFormatDate(dateOf(v), format, sessionOf(ctx)->nls());
}

// A `count` below 0 means up to the end. The text functions work on code points so that a
// character outside the 16-bit range counts as one and is never split.
QString fromCodePoints(const QVector<uint> &cp, qsizetype from = 0, qsizetype count = -1)
{
    if (count < 0) count = cp.size() - from;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cp.constData() + from), count);
}

// ------------------------------------------------------------------ functions

void fnConcat(sqlite3_context *ctx, int argc, Args argv)
{
    // Joins the UTF-8 bytes directly, as text needs no decoding here. NULL adds nothing: 'A', NULL
    // and 'B' give 'AB', and the result is NULL only when everything is empty.
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        sqlite3_value *v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: break;
        case SQLITE_TEXT: out.append(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)); break;
        default: out += textOf(v).toUtf8(); break;
        }
    }
    if (out.isEmpty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnDateText(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // Whatever does not look like a date passes with its type unchanged. After the suite's
    // settings are on, '2024-03-05 00:00:00' becomes '05/03/2024'.
    if (!isDateText(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    resultText(ctx, dateText(ctx, argv[0], sessionOf(ctx)->nls().dateFormat));
}

// Chooses by the value at run time: a text in date form is formatted as a date, a number or
// anything given with a format as a number, and the rest is returned as text.
void fnToChar(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    sqlite3_value *v = argv[0];
    const QString format = argc > 1 ? rawText(argv[1]) : QString();
    if (isDateText(v)) return resultText(ctx, dateText(ctx, v, argc > 1 ? format : sessionOf(ctx)->nls().dateFormat));
    // With a format, text is converted to a number first, so text that is no number fails with
    // ORA-01722.
    if (isNumber(v) || argc > 1) {
        const OracleDecimal d = decimalOf(v);
        return resultText(ctx, argc > 1 ? oracleFormatNumber(d, format) : oracleNumberText(d));
    }
    resultText(ctx, textOf(v));
}

// For a value known to be a date: there is no guessing by shape, and anything else fails in dateOf
// with ORA-01861.
void fnToCharDate(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    resultText(ctx, dateText(ctx, argv[0], argc > 1 ? rawText(argv[1]) : sessionOf(ctx)->nls().dateFormat));
}

// For a value known to be text: one that merely looks like a date is not reformatted and, without
// a format, comes back as it is.
void fnToCharText(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    if (argc > 1) return resultText(ctx, oracleFormatNumber(decimalOf(argv[0]), rawText(argv[1])));
    resultText(ctx, textOf(argv[0]));
}

void fnToDate(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    // Already a date; reading its canonical text under the session's format would fail or give
    // another day.
    if (argc == 1 && isDateText(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    const NlsSettings &nls = sessionOf(ctx)->nls();
    const QString format = argc > 1 ? rawText(argv[1]) : nls.dateFormat;
    // The server's date, clock offset included, supplies the year or month that the format leaves
    // out.
    resultDate(ctx, oracleParseDate(textOf(argv[0]), format, nls, serverNow().date()));
}

void fnToNumber(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // Text takes the same path as numbers, so '12' becomes the integer 12.
    resultDecimal(ctx, decimalOf(argv[0]));
}

void fnTrim(sqlite3_context *ctx, int argc, Args argv)
{
    // The two-argument form is registered just to be refused; without it, SQLite's own TRIM(x, y)
    // would answer.
    if (argc != 1) fail("ORA-00909: número inválido de argumentos");
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    // Strips blanks only; tabs and line breaks stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    resultText(ctx, s.mid(b, e - b));
}

// The second argument is a set of characters, not a prefix: LTRIM('0012', '0') gives '12', and the
// order within the set does not matter.
template <bool Left>
void fnSideTrim(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    const QVector<uint> s = textOf(argv[0]).toUcs4();
    const QVector<uint> set = argc > 1 ? textOf(argv[1]).toUcs4() : QVector<uint>{' '};
    qsizetype b = 0, e = s.size();
    if (Left) while (b < e && set.contains(s[b])) ++b;
    else while (e > b && set.contains(s[e - 1])) --e;
    resultText(ctx, fromCodePoints(s, b, e - b));
}

void fnReplace(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    // Nothing to search for, so the text comes back unchanged; this also keeps an empty search
    // string away from replace().
    if (isNull(argv[1])) return resultText(ctx, s);
    // A missing or null replacement removes each match.
    const QString to = argc > 2 && !isNull(argv[2]) ? textOf(argv[2]) : QString();
    resultText(ctx, s.replace(textOf(argv[1]), to));
}

void fnTranslate(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    const QVector<uint> s = textOf(argv[0]).toUcs4();
    const QVector<uint> from = textOf(argv[1]).toUcs4();
    const QVector<uint> to = textOf(argv[2]).toUcs4();
    QVector<uint> out;
    out.reserve(s.size());
    for (uint c : s) {
        // Position in `from` picks the character in `to`: TRANSLATE('cab', 'abc', 'xy') drops the
        // c and gives 'xy'. If a character stands twice in `from`, its first place counts.
        const qsizetype k = from.indexOf(c);
        if (k < 0) out << c;
        else if (k < to.size()) out << to[k];  // characters beyond the end of `to` are removed
    }
    resultText(ctx, fromCodePoints(out));
}

// Uses Qt's Unicode case rules, so ç becomes Ç; SQLite's built-in UPPER and LOWER change only
// ASCII letters by default.
template <int Mode>  // 0 upper, 1 lower, 2 initcap
void fnCase(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]);
    if (Mode == 0) return resultText(ctx, s.toUpper());
    if (Mode == 1) return resultText(ctx, s.toLower());
    QString out = s.toLower();
    // True at the beginning and after anything but a letter or digit, so an apostrophe starts a
    // new word too: "d'oeste" becomes "D'Oeste".
    bool start = true;
    for (QChar &c : out) {
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, out);
}

void fnSubstr(sqlite3_context *ctx, int argc, Args argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const QVector<uint> s = textOf(argv[0]).toUcs4();
    qint64 pos = integerOf(argv[1]);
    const qint64 n = s.size();
    // Position 0 means the same as 1.
    if (pos == 0) pos = 1;
    // A negative position counts from the end: for 'ABCDE', -2 gives start 3 and so 'DE'. Going
    // back beyond the first character makes the start negative, and the result is NULL.
    const qint64 start = pos > 0 ? pos - 1 : n + pos;
    if (start < 0 || start >= n) return sqlite3_result_null(ctx);
    qint64 len = n - start;
    if (argc > 2) {
        const qint64 want = integerOf(argv[2]);
        if (want < 1) return sqlite3_result_null(ctx);
        // A length that reaches past the end is cut to what is there.
        len = std::min(len, want);
    }
    resultText(ctx, fromCodePoints(s, start, len));
}

void fnLength(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // Counts characters, not bytes: 'ção' has length 3.
    sqlite3_result_int64(ctx, textOf(argv[0]).toUcs4().size());
}

void fnInstr(sqlite3_context *ctx, int argc, Args argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]), sub = textOf(argv[1]);
    const qint64 pos = argc > 2 ? integerOf(argv[2]) : 1;
    qint64 occurrence = argc > 3 ? integerOf(argv[3]) : 1;
    // Position 0 finds nothing; 0 is also the answer for "not found", as positions start at 1.
    if (pos == 0 || occurrence < 1) return sqlite3_result_int(ctx, 0);
    const QVector<uint> h = s.toUcs4(), nd = sub.toUcs4();
    const qint64 n = h.size(), m = nd.size();
    // Reads m characters from i without a bounds check; both loops below keep i + m within n.
    auto matchAt = [&](qint64 i) {
        for (qint64 k = 0; k < m; ++k)
            if (h[i + k] != nd[k]) return false;
        return true;
    };
    if (pos > 0) {
        // Moves on by one character after a match, so overlapping matches count: INSTR('AAA',
        // 'AA', 1, 2) is 2.
        for (qint64 i = pos - 1; i + m <= n; ++i)
            if (matchAt(i) && --occurrence == 0) return sqlite3_result_int64(ctx, i + 1);
    } else {
        // A negative position searches backwards, yet the result still counts from the start. For
        // 'ABCABC', 'BC' and -1 the start is min(5, 4) = 4, which matches and gives 5. When the
        // search text is longer than the whole, n - m is negative and the loop does not run.
        for (qint64 i = std::min(n + pos, n - m); i >= 0; --i)
            if (matchAt(i) && --occurrence == 0) return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int(ctx, 0);
}

template <bool Left>
void fnPad(sqlite3_context *ctx, int argc, Args argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const QVector<uint> s = textOf(argv[0]).toUcs4();
    const qint64 width = integerOf(argv[1]);
    const QVector<uint> pad = argc > 2 ? textOf(argv[2]).toUcs4() : QVector<uint>{' '};
    // The upper limit also bounds the memory that one call can ask for.
    if (width < 1 || width > 32767) return sqlite3_result_null(ctx);
    // A text that is too long loses its right end even in LPAD: LPAD('12345', 3) gives '123'.
    if (s.size() >= width) return resultText(ctx, fromCodePoints(s, 0, width));
    QVector<uint> fill;
    // Repeats the fill text and cuts it to size: LPAD('7', 4, 'ab') gives 'aba7'. The fill is
    // never empty, since the null test above has caught that, so the remainder has no zero
    // divisor.
    for (qint64 i = 0; i < width - s.size(); ++i) fill << pad[i % pad.size()];
    resultText(ctx, Left ? fromCodePoints(fill) + fromCodePoints(s) : fromCodePoints(s) + fromCodePoints(fill));
}

// Sets the parts below the given unit to their start: 5 March 2024 14:07 gives 1 March at midnight
// for MM and 1 January for YYYY. Formats are matched in any letter case, and one not listed here
// is an error.
QDateTime truncDate(const QDateTime &dt, const QString &format)
{
    const QString f = format.toUpper();
    const QDate d = dt.date();
    if (f == u"DD" || f == u"DDD" || f == u"J") return data::naiveDateTime(d);
    if (f == u"MM" || f == u"MON" || f == u"MONTH") return data::naiveDateTime(QDate(d.year(), d.month(), 1));
    if (f == u"YYYY" || f == u"YEAR" || f == u"YY" || f == u"Y" || f == u"RRRR" || f == u"RR")
        return data::naiveDateTime(QDate(d.year(), 1, 1));
    fail("ORA-01898: especificadores de precisão em excesso");
}

template <bool Round>
void fnRoundTrunc(sqlite3_context *ctx, int argc, Args argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    // The same SQL names serve dates and numbers; the shape of the value decides which it is.
    if (isDateText(argv[0])) {
        const QDateTime dt = dateOf(argv[0]);
        if (Round) {
            if (argc > 1) fail("ORA-03001: recurso não implementado no banco embutido: ROUND de data com formato");
            // From noon on, a date rounds to the next day: 11:59 stays, 12:00 moves on.
            return resultDate(ctx, data::naiveDateTime(dt.date().addDays(dt.time().hour() >= 12 ? 1 : 0)));
        }
        return resultDate(ctx, truncDate(dt, argc > 1 ? rawText(argv[1]) : QStringLiteral("DD")));
    }
    // Clamped before it is narrowed to int, so that a huge scale cannot wrap round. A negative
    // scale works to the left of the decimal point.
    const int scale = argc > 1 ? int(std::clamp<qint64>(integerOf(argv[1]), -130, 130)) : 0;
    const OracleDecimal d = decimalOf(argv[0]);
    resultDecimal(ctx, Round ? d.rounded(scale) : d.truncated(scale));
}

void fnMod(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        // In Oracle the remainder by zero is the first argument, not an error.
        if (b == 0) return sqlite3_result_int64(ctx, a);
        // Answered without dividing, because the lowest 64-bit integer % -1 overflows in C++.
        if (b == -1) return sqlite3_result_int64(ctx, 0);
        // The sign follows the first argument: MOD(-7, 3) is -1.
        return sqlite3_result_int64(ctx, a % b);
    }
    const double a = decimalOf(argv[0]).toDouble(), b = decimalOf(argv[1]).toDouble();
    if (b == 0) return sqlite3_result_double(ctx, a);
    // Truncating the quotient keeps the same sign rule for fractions: 7.5 and 2 give 7.5 - 2 * 3 =
    // 1.5.
    resultDecimal(ctx, OracleDecimal::fromDouble(a - b * std::trunc(a / b)));
}

template <bool Ceil>
void fnCeilFloor(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // An integer is its own result; going through a double would lose digits beyond 2^53.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
    const double v = decimalOf(argv[0]).toDouble();
    resultDecimal(ctx, OracleDecimal::fromDouble(Ceil ? std::ceil(v) : std::floor(v)));
}

template <bool Greatest>
void fnGreatestLeast(sqlite3_context *ctx, int argc, Args argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    // Oracle compares in the type of the first argument.
    const bool numeric = isNumber(argv[0]);
    // Index of the winner so far. Only a strictly better value replaces it, so among equals the
    // first one stays.
    int best = 0;
    for (int i = 1; i < argc; ++i) {
        int cmp;
        if (numeric) {
            const double a = decimalOf(argv[i]).toDouble(), b = decimalOf(argv[best]).toDouble();
            cmp = a < b ? -1 : (a > b ? 1 : 0);
        } else {
            // Compares as text, where '9' is greater than '10'. Dates still come out right, since
            // their canonical form sorts in time order.
            cmp = textOf(argv[i]).compare(textOf(argv[best]));
        }
        if (Greatest ? cmp > 0 : cmp < 0) best = i;
    }
    // Returns the argument itself, not the converted value that was compared, so its type is kept.
    sqlite3_result_value(ctx, argv[best]);
}

// Prepares the right-hand side of a division. SQLite divides two integers without a fraction and
// gives NULL for a zero divisor; a double makes 7 / 2 give 3.5, and zero raises Oracle's error
// instead.
void fnDivisor(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const double d = sqlite3_value_type(argv[0]) == SQLITE_FLOAT ? sqlite3_value_double(argv[0])
                                                                   : decimalOf(argv[0]).toDouble();
    if (d == 0) fail("ORA-01476: o divisor é igual a zero");
    sqlite3_result_double(ctx, d);
}

// Differs from fnDateText in that an empty text is handed on as it is and does not become NULL.
void fnBindText(sqlite3_context *ctx, int, Args argv)
{
    if (isDateText(argv[0])) return resultText(ctx, dateText(ctx, argv[0], sessionOf(ctx)->nls().dateFormat));
    sqlite3_result_value(ctx, argv[0]);
}

// ------------------------------------------------------------------ server routines

void fnSysdate(sqlite3_context *ctx, int, Args)
{
    // Goes out in canonical form, so the functions above recognise it as a date.
    resultDate(ctx, serverNow());
}

void fnUser(sqlite3_context *ctx, int, Args)
{
    resultText(ctx, sessionOf(ctx)->user());
}

void fnSessionTimeZone(sqlite3_context *ctx, int, Args)
{
    resultText(ctx, sessionOf(ctx)->timeZone());
}

void fnSetTimeZone(sqlite3_context *ctx, int, Args argv)
{
    // NULL reaches the session as an empty text. The 0 returned below carries no meaning; a SQL
    // function just has to give a value, and the other setters do the same.
    sessionOf(ctx)->setTimeZone(isNull(argv[0]) ? QString() : rawText(argv[0]));
    sqlite3_result_int(ctx, 0);
}

void fnSetRole(sqlite3_context *ctx, int, Args argv)
{
    const QString role = isNull(argv[0]) ? QString() : rawText(argv[0]);
    const QString password = isNull(argv[1]) ? QString() : rawText(argv[1]);
    // The session judges the role and password; here a null is only turned into an empty text.
    sessionOf(ctx)->setRole(role, password);
    sqlite3_result_int(ctx, 0);
}

void fnSetNls(sqlite3_context *ctx, int, Args)
{
    ServerSession *s = sessionOf(ctx);
    // Comes before the change, so that a refusal leaves the session's settings as they were. The
    // company routines below keep the same order.
    s->requireRole("ATRIO.SET_NLS_PARAMETERS");
    s->setNls(NlsSettings::suiteSettings());
    sqlite3_result_int(ctx, 0);
}

void fnSetEmpresa(sqlite3_context *ctx, int, Args argv)
{
    ServerSession *s = sessionOf(ctx);
    s->requireRole("ATRIO.PKG_ATRIO.SET_EMPRESA");
    if (isNull(argv[0])) {
        // An invalid QVariant stands for "no company chosen", which fnGetEmpresa returns as NULL.
        s->setCompany(QVariant());
    } else {
        const OracleDecimal d = decimalOf(argv[0]);
        qint64 i = 0;
        // A whole number is stored as a 64-bit integer and anything else as a double; fnGetEmpresa
        // tells them apart by this type, so a new type here needs a branch there.
        s->setCompany(d.toInt64(&i) ? QVariant(i) : QVariant(d.toDouble()));
    }
    sqlite3_result_int(ctx, 0);
}

void fnGetEmpresa(sqlite3_context *ctx, int, Args)
{
    ServerSession *s = sessionOf(ctx);
    s->requireRole("ATRIO.PKG_ATRIO.GET_EMPRESA");
    const QVariant &c = s->company();
    if (!c.isValid()) sqlite3_result_null(ctx);
    else if (c.typeId() == QMetaType::LongLong) sqlite3_result_int64(ctx, c.toLongLong());
    else sqlite3_result_double(ctx, c.toDouble());
}

void fnPermissao(sqlite3_context *ctx, int, Args argv)
{
    ServerSession *s = sessionOf(ctx);
    s->requireRole("ATRIO.PERMISSAO_EMPRESA");
    // No company means no permission: the answer is 0, not NULL, so a comparison with it is never
    // unknown.
    if (isNull(argv[0])) return sqlite3_result_int(ctx, 0);
    const OracleDecimal d = decimalOf(argv[0]);
    qint64 code = 0;
    // A code that is no 64-bit integer cannot be looked up and also gets 0.
    sqlite3_result_int(ctx, d.toInt64(&code) ? s->permission(code) : 0);
}

// ------------------------------------------------------------------ registration

using Fn = void (*)(sqlite3_context *, int, Args);

// Calls `f` and turns an Oracle error into the statement's error.
template <Fn f>
void guarded(sqlite3_context *ctx, int argc, Args argv)
{
    // SQLite is C code, and a C++ exception must not pass through its frames. Taking `f` as a
    // template argument gives each function a wrapper of its own with the plain signature SQLite
    // expects.
    try {
        f(ctx, argc, argv);
    } catch (const data::DbError &e) {
        // SQLite copies the message, so the temporary byte array may go at the end of the
        // statement; -1 means that the text ends at its zero byte.
        sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// One SQL function as registered on a connection.
struct FunctionDef {
    const char *name;
    // One registration is made for each argument count from here to maxArgs, so SUBSTR with 2 and
    // 3 is registered twice.
    int minArgs;
    int maxArgs;  // -1: any number
    bool deterministic;
    Fn fn;
};

// Deterministic functions are evaluated once per run of a statement when their
// arguments are constant, which gives SYSDATE, USER and GET_EMPRESA Oracle's
// statement-level consistency; the routines with effects are not.
const FunctionDef kFunctions[] = {
    {"ORA_CONCAT", 1, -1, true, guarded<fnConcat>},
    {"ORA_DATE_TEXT", 1, 1, true, guarded<fnDateText>},
    {"ORA_BIND_TEXT", 1, 1, true, guarded<fnBindText>},
    {"ORA_DIVISOR", 1, 1, true, guarded<fnDivisor>},
    {"TO_CHAR", 1, 3, true, guarded<fnToChar>},
    {"ORA_TO_CHAR_DATE", 1, 2, true, guarded<fnToCharDate>},
    {"ORA_TO_CHAR_TEXT", 1, 2, true, guarded<fnToCharText>},
    {"TO_DATE", 1, 2, true, guarded<fnToDate>},
    {"TO_NUMBER", 1, 1, true, guarded<fnToNumber>},
    {"TRIM", 1, 2, true, guarded<fnTrim>},
    {"LTRIM", 1, 2, true, guarded<fnSideTrim<true>>},
    {"RTRIM", 1, 2, true, guarded<fnSideTrim<false>>},
    {"REPLACE", 2, 3, true, guarded<fnReplace>},
    {"TRANSLATE", 3, 3, true, guarded<fnTranslate>},
    {"UPPER", 1, 1, true, guarded<fnCase<0>>},
    {"LOWER", 1, 1, true, guarded<fnCase<1>>},
    {"INITCAP", 1, 1, true, guarded<fnCase<2>>},
    {"SUBSTR", 2, 3, true, guarded<fnSubstr>},
    {"LENGTH", 1, 1, true, guarded<fnLength>},
    {"INSTR", 2, 4, true, guarded<fnInstr>},
    {"LPAD", 2, 3, true, guarded<fnPad<true>>},
    {"RPAD", 2, 3, true, guarded<fnPad<false>>},
    {"ROUND", 1, 2, true, guarded<fnRoundTrunc<true>>},
    {"TRUNC", 1, 2, true, guarded<fnRoundTrunc<false>>},
    {"MOD", 2, 2, true, guarded<fnMod>},
    {"CEIL", 1, 1, true, guarded<fnCeilFloor<true>>},
    {"FLOOR", 1, 1, true, guarded<fnCeilFloor<false>>},
    {"GREATEST", 1, -1, true, guarded<fnGreatestLeast<true>>},
    {"LEAST", 1, -1, true, guarded<fnGreatestLeast<false>>},
    {"ORA_SYSDATE", 0, 0, true, guarded<fnSysdate>},
    {"ORA_USER", 0, 0, true, guarded<fnUser>},
    {"ORA_SESSIONTIMEZONE", 0, 0, true, guarded<fnSessionTimeZone>},
    {"ORA_SET_TIME_ZONE", 1, 1, false, guarded<fnSetTimeZone>},
    {"ORA_SET_ROLE", 2, 2, false, guarded<fnSetRole>},
    {"ORA_SET_NLS_PARAMETERS", 0, 0, false, guarded<fnSetNls>},
    {"ORA_PKG_ATRIO_SET_EMPRESA", 1, 1, false, guarded<fnSetEmpresa>},
    {"ORA_PKG_ATRIO_GET_EMPRESA", 0, 0, true, guarded<fnGetEmpresa>},
    {"ORA_PERMISSAO_EMPRESA", 1, 1, false, guarded<fnPermissao>},
};

void deleteSession(void *p)
{
    delete static_cast<ServerSession *>(p);
}

} // namespace

// The process's clock moved by the test offset; fnSysdate and the defaults of fnToDate both use
// it, so they agree on the day.
QDateTime serverNow()
{
    const QDateTime now = data::currentNaiveDateTime().addSecs(clockOffsetSeconds());
    // Drops the milliseconds, as stored dates end at seconds. The UTC label shifts nothing: the
    // hour and minute are carried over as they are.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), Qt::UTC);
}

// Takes over `session`: the caller must not delete it, neither after success nor after a failure,
// because by then SQLite has deleted it or holds it until the connection closes.
void registerOracleFunctions(sqlite3 *db, ServerSession *session)
{
    // Set after the first success, so that exactly one registration carries the deleter; a second
    // one would delete the session twice.
    bool owned = false;
    for (const FunctionDef &f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // SQLite takes -1 as "any number of arguments"; with both ends at -1 the loop below runs
        // once.
        const int from = f.maxArgs < 0 ? -1 : f.minArgs;
        const int to = f.maxArgs < 0 ? -1 : f.maxArgs;
        for (int n = from; n <= to; ++n) {
            // The first registration owns the session: SQLite deletes it when the connection closes.
            const int rc = sqlite3_create_function_v2(db, f.name, n, flags, session, f.fn, nullptr, nullptr,
                                                      owned ? nullptr : deleteSession);
            // A failing first registration has already run deleteSession.
            if (rc != SQLITE_OK)
                throw data::DbError(QStringLiteral("Banco embutido: não foi possível registrar a função %1")
                                        .arg(QLatin1String(f.name)));
            owned = true;
        }
    }
}

} // namespace embedded_db
