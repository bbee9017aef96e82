/*
 * Picks the field type for a result column and builds date-times that hold a plain wall-clock
 * reading. mapFieldType tries the connection's rules first and passes a column that none of them
 * matches to defaultFieldType, which decides alone when the rules are off. No state is kept
 * between calls, so their order does not matter.
 */
#include "field_types.h"

namespace data {

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case ftUnknown: return QStringLiteral("ftUnknown");
    case ftString: return QStringLiteral("ftString");
    case ftShortint: return QStringLiteral("ftShortint");
    case ftSmallint: return QStringLiteral("ftSmallint");
    case ftInteger: return QStringLiteral("ftInteger");
    case ftLargeint: return QStringLiteral("ftLargeint");
    case ftFloat: return QStringLiteral("ftFloat");
    case ftBCD: return QStringLiteral("ftBCD");
    case ftFMTBcd: return QStringLiteral("ftFMTBcd");
    case ftDate: return QStringLiteral("ftDate");
    case ftDateTime: return QStringLiteral("ftDateTime");
    case ftTimeStamp: return QStringLiteral("ftTimeStamp");
    case ftBlob: return QStringLiteral("ftBlob");
    case ftMemo: return QStringLiteral("ftMemo");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return QStringLiteral("ftUnknown");
}

bool isIntegerType(FieldType t)
{
    return t == ftShortint || t == ftSmallint || t == ftInteger || t == ftLargeint;
}

bool isNumericType(FieldType t)
{
    return isIntegerType(t) || t == ftFloat || t == ftBCD || t == ftFMTBcd;
}

bool isDateType(FieldType t)
{
    return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}

FieldType defaultFieldType(const SourceType &src)
{
    switch (src.kind) {
    case SourceKind::Text: return ftString;
    case SourceKind::ExactNumeric: return ftBCD;
    case SourceKind::FormattedExactNumeric: return ftFMTBcd;
    case SourceKind::Float: return ftFloat;
    case SourceKind::Integer: return ftLargeint;
    case SourceKind::DateTime: return ftDateTime;
    case SourceKind::Blob: return ftBlob;
    case SourceKind::Unknown: break;
    }
    return ftUnknown;
}

FieldType mapFieldType(const SourceType &src, bool mappingRules)
{
    if (mappingRules) {
        // Each range fits its integer type: precision 2 reaches 99 (8 bits), 4 reaches 9999 (16
        // bits), 8 reaches 99999999 (32 bits). Precision 9 with scale 0 matches no rule and ends
        // as ftBCD.
        const int p = src.precision, s = src.scale;
        switch (src.kind) {
        case SourceKind::FormattedExactNumeric:
            if (p >= 0 && p <= 38 && s >= 1 && s <= 38) return ftFloat;
            break;
        case SourceKind::ExactNumeric:
            if (s == 0) {
                if (p >= 0 && p <= 2) return ftShortint;
                if (p >= 3 && p <= 4) return ftSmallint;
                if (p >= 5 && p <= 8) return ftInteger;
            }
            break;
        case SourceKind::DateTime:
            return ftTimeStamp;
        default:
            break;
        }
    }
    return defaultFieldType(src);
}

QDateTime naiveDateTime(const QDate &d, const QTime &t)
{
    return QDateTime(d, t, Qt::UTC);
}

QDateTime toNaive(const QDateTime &dt)
{
    if (!dt.isValid()) return {};
    // The reading is relabelled, not converted: 14:30 in a zone three hours behind UTC stays
    // 14:30, where toUTC() would give 17:30.
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

QDateTime currentNaiveDateTime()
{
    return toNaive(QDateTime::currentDateTime());
}

} // namespace data
