/*
 * Turns numbers and field values into printed text under a display format. A number's format is
 * split into sections, the section for its sign is cut into tokens, and a summary of those tokens
 * says how many decimals to round to and how many digits must show. Rounding comes before the
 * final choice of section, since a value may become zero only then. The renderer then walks the
 * tokens and places the rounded digits among the literals. Field values go through a choice by
 * type first, and reach the number formatter only when numeric.
 */
#include "display_format.h"

#include "data/format_settings.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <vector>

namespace reporting {

namespace {

// One element of a section; a run of literal characters is merged into a single token by tokenize.
struct Token {
    enum Kind { Zero, Hash, Point, Comma, Literal } kind;
    QString text;  // for literals
};

// Splits a format into its sections at ";" outside quotes.
QStringList splitSections(const QString &format)
{
    // Returns at least one section, even for an empty format, so callers may read the first
    // without a check. Quotes stay in the text because tokenize still needs them.
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        // Only the character that opened the quotation closes it, so an apostrophe inside double
        // quotes is plain text. A quotation left open runs to the end of the format.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

std::vector<Token> tokenize(const QString &section)
{
    std::vector<Token> tokens;
    auto literal = [&](const QString &s) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal) tokens.back().text += s;
        else tokens.push_back({Token::Literal, s});
    };
    bool seenPoint = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = section.indexOf(c, i + 1);
            // Without a closing quote the rest of the section becomes literal, and setting i to
            // the end stops the loop.
            if (j < 0) j = section.size();
            literal(section.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == u'0') {
            tokens.push_back({Token::Zero, {}});
        } else if (c == u'#') {
            tokens.push_back({Token::Hash, {}});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            tokens.push_back({Token::Comma, {}});
        } else if (c == u'.') {
            // a second point has no meaning of its own
        } else {
            literal(QString(c));
        }
    }
    return tokens;
}

// What a section's placeholders demand, worked out before rounding because the number of decimals
// is the precision to round to.
struct SectionShape {
    int intPlaceholders = 0;
    int minIntDigits = 0;   // placeholders from the first "0" to the point
    int decimals = 0;       // placeholders after the point
    int minDecimals = 0;    // up to the last "0" after the point
    bool grouping = false;
    qsizetype pointIndex = -1;
};

SectionShape shapeOf(const std::vector<Token> &tokens)
{
    SectionShape s;
    bool afterPoint = false;
    int firstZero = -1;
    int intIndex = 0;
    for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
        const Token &t = tokens[size_t(i)];
        if (t.kind == Token::Point) {
            afterPoint = true;
            s.pointIndex = i;
        } else if (t.kind == Token::Comma) {
            // A comma after the point has no effect.
            if (!afterPoint) s.grouping = true;
        } else if (t.kind == Token::Zero || t.kind == Token::Hash) {
            if (afterPoint) {
                ++s.decimals;
                // Each "0" raises the minimum to its own position, so "0.0#" has two decimals of
                // which one always prints.
                if (t.kind == Token::Zero) s.minDecimals = s.decimals;
            } else {
                if (t.kind == Token::Zero && firstZero < 0) firstZero = intIndex;
                ++intIndex;
            }
        }
    }
    s.intPlaceholders = intIndex;
    // The first "0" forces a digit at its own place and at the integer places to its right: "#0"
    // needs one digit, "0#" two.
    s.minIntDigits = firstZero < 0 ? 0 : intIndex - firstZero;
    return s;
}

// Writes the digits into the token pattern without a sign, which formatFloat adds. With "#,0.00"
// and 1234.56, the two integer placeholders share four digits: the first takes 1, 2 and 3, the
// second takes 4, and the separator falls after the 1.
QString render(const std::vector<Token> &tokens, const SectionShape &shape, const data::DecimalDigits &digits)
{
    const data::FormatSettings &fs = data::formatSettings();
    QString intDigits = digits.intPart;
    while (intDigits.size() < shape.minIntDigits) intDigits.prepend(u'0');
    // Drops trailing zeros that only "#" places would show: under "0.0#" the decimals 50 become 5,
    // while 25 stays.
    QString frac = digits.fracPart;
    while (frac.size() > shape.minDecimals && frac.endsWith(u'0')) frac.chop(1);

    // Integer digits go to the placeholders from the right; the leftmost
    // placeholder takes every digit left over.
    const qsizetype total = intDigits.size();
    qsizetype emitted = 0;
    QString out;
    auto emitDigits = [&](qsizetype count) {
        for (qsizetype k = 0; k < count; ++k) {
            out += intDigits[emitted++];
            const qsizetype remaining = total - emitted;
            // Grouping counts the digits still to come, so it holds across placeholders: in
            // 1234567 a separator follows the 1 and the 4, and none can follow the last digit.
            if (shape.grouping && remaining > 0 && remaining % 3 == 0) out += fs.thousandSeparator;
        }
    };
    int placeholder = 0;
    // Negative when there are more placeholders than digits; the leftmost ones then print nothing.
    // For 42 under "####" it is -2, and only the last two placeholders take a digit.
    const qsizetype surplus = total - shape.intPlaceholders;  // digits beyond the placeholders
    bool afterPoint = false;
    int fracIndex = 0;
    for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
        const Token &t = tokens[size_t(i)];
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Comma:
            break;
        case Token::Point:
            // With no integer placeholder the whole integer part goes out before the point, so
            // 12.25 under ".00" keeps its 12.
            if (shape.intPlaceholders == 0) emitDigits(total - emitted);
            afterPoint = true;
            // When no decimals are left the separator goes too: 3 under "0.##" prints as 3.
            if (!frac.isEmpty()) out += fs.decimalSeparator;
            break;
        case Token::Zero:
        case Token::Hash:
            if (afterPoint) {
                if (fracIndex < frac.size()) out += frac[fracIndex];
                ++fracIndex;
            } else {
                // placeholder p (0-based from the left) shows the digit whose
                // position counted from the right is intPlaceholders - 1 - p
                qsizetype take = 0;
                // The first placeholder takes its own digit plus the surplus, so a number longer
                // than its format is not cut.
                if (placeholder == 0) take = std::max<qsizetype>(0, surplus + 1);
                else if (surplus + placeholder >= 0) take = 1;
                take = std::min(take, total - emitted);
                emitDigits(take);
                ++placeholder;
            }
            break;
        }
    }
    // A section of literals alone still shows the integer digits, after its text.
    if (shape.pointIndex < 0 && shape.intPlaceholders == 0) emitDigits(total - emitted);
    return out;
}

} // namespace

QString formatFloat(const QString &format, double value)
{
    // NaN and infinity have no decimal digits to place, so they bypass the format.
    if (std::isnan(value) || std::isinf(value)) return QString::number(value);
    if (format.isEmpty()) return data::floatToStr(value);

    const QStringList sections = splitSections(format);
    const bool negative = value < 0;
    QString section = sections[0];
    bool minus = false;
    if (negative) {
        // A negative section supplies its own sign, if it has one; a minus is added only when the
        // first section stands in for it.
        if (sections.size() >= 2 && !sections[1].isEmpty()) section = sections[1];
        else minus = true;
    }
    std::vector<Token> tokens = tokenize(section);
    SectionShape shape = shapeOf(tokens);
    data::DecimalDigits digits = data::roundDecimal(value, shape.decimals);
    // Tested after rounding: -0.001 under "#,0.00;-#,0.00" rounds to zero in the negative section,
    // switches to the first and prints 0.00 without a sign. The digits are made again because the
    // new section may have other decimals.
    if (digits.isZero()) {
        minus = false;
        section = sections.size() >= 3 && !sections[2].isEmpty() ? sections[2] : sections[0];
        tokens = tokenize(section);
        shape = shapeOf(tokens);
        digits = data::roundDecimal(0.0, shape.decimals);
    }
    const QString text = render(tokens, shape, digits);
    return minus ? QLatin1Char('-') + text : text;
}

QString formatFieldValue(const QVariant &value, data::FieldType type, const QString &displayFormat)
{
    if (!value.isValid() || value.isNull()) return QString();
    // The value's own type counts as well as the field's, so a date held in a field of another
    // type still prints as a date.
    if (data::isDateType(type) || value.metaType().id() == QMetaType::QDateTime
        || value.metaType().id() == QMetaType::QDate) {
        const QDateTime dt = value.metaType().id() == QMetaType::QDate
            ? data::naiveDateTime(value.toDate()) : value.toDateTime();
        if (!dt.isValid()) return QString();
        return displayFormat.isEmpty() ? data::formatDate(dt.date()) : data::formatDateTime(displayFormat, dt);
    }
    // Goes through a 64-bit integer, since a double can't hold every integer beyond 2^53. With a
    // display format the number does pass through a double.
    if (data::isIntegerType(type) && displayFormat.isEmpty()) return QString::number(value.toLongLong());
    if (data::isNumericType(type)) return formatFloat(displayFormat, value.toDouble());
    // For the remaining types the display format is ignored.
    return value.toString();
}

} // namespace reporting
