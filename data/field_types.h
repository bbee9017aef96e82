#pragma once
// Field types of the data-access layer and the connection's mapping rules that
// turn a column's source type, precision and scale into a field type.
//
// Date-time values travel as naive wall-clock values: a QDateTime whose time
// spec is Qt::UTC, so that no daylight-saving gap of the local zone can shift
// or drop a date that the database holds.

#include <QDateTime>
#include <QFlags>
#include <QString>

namespace data {

enum FieldType {
    ftUnknown,
    ftString,
    ftShortint,   // signed 8-bit integer
    ftSmallint,   // signed 16-bit integer
    ftInteger,    // signed 32-bit integer
    ftLargeint,   // signed 64-bit integer
    ftFloat,      // 64-bit floating point
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftDateTime,
    ftTimeStamp,  // date-time stamp
    ftBlob,
    ftMemo,
};

QString fieldTypeName(FieldType t);
bool isIntegerType(FieldType t);
bool isNumericType(FieldType t);
bool isDateType(FieldType t);

// What the driver reports for a result column before any mapping.
enum class SourceKind {
    Unknown,
    Text,
    ExactNumeric,           // BCD: a NUMBER of scale 0
    FormattedExactNumeric,  // FMTBcd: a NUMBER with decimals, or an unconstrained NUMBER
    Float,                  // binary floating point (BINARY_DOUBLE)
    Integer,                // a driver-native integer
    DateTime,
    Blob,
};

struct SourceType {
    SourceKind kind = SourceKind::Unknown;
    int precision = 0;
    int scale = 0;
    // How an engine that computes in binary floating point hands its numbers
    // over, so that they read as the server's exact NUMBER holds them: >= 0
    // rounded to that many decimals, kSignificantDigits to 15 significant
    // digits, kAsGiven as the driver gives them.
    static constexpr int kAsGiven = -1;
    static constexpr int kSignificantDigits = -2;
    int decimals = kAsGiven;
};

// The mapping rules of the main connection:
//   FMTBcd  precision 0..38, scale 1..38 -> ftFloat
//   BCD     precision 0..2,  scale 0     -> ftShortint
//   BCD     precision 3..4,  scale 0     -> ftSmallint
//   BCD     precision 5..8,  scale 0     -> ftInteger
//   date-time                            -> ftTimeStamp
// Other columns keep the default mapping (defaultFieldType).
FieldType mapFieldType(const SourceType &src, bool mappingRules);
FieldType defaultFieldType(const SourceType &src);

enum ProviderFlag {
    pfInUpdate = 0x1,
    pfInWhere = 0x2,
    pfInKey = 0x4,
    pfHidden = 0x8,
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

// Naive date-time helpers (see the note at the top).
QDateTime naiveDateTime(const QDate &d, const QTime &t = QTime(0, 0));
QDateTime toNaive(const QDateTime &dt);  // keeps the wall-clock reading
QDateTime currentNaiveDateTime();        // the local clock as a naive value

} // namespace data
