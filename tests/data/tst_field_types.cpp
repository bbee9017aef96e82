// The connection's mapping rules from a column's source type, precision and scale.
#include "data/field_types.h"

#include <QtTest>

using namespace data;
// Feeds descriptions of source columns to mapFieldType and checks which field type comes out.
// QTest runs mapping() once for each row that mapping_data() adds, with the rules flag deciding
// whether the connection's mapping applies. The two enums are declared as metatypes because QTest
// carries its columns by metatype, and the type named in QFETCH has to match the one given to
// addColumn.
Q_DECLARE_METATYPE(data::SourceKind)
Q_DECLARE_METATYPE(data::FieldType)

class tst_field_types : public QObject {
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
};

void tst_field_types::mapping_data()
{
    QTest::addColumn<SourceKind>("kind");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("rules");
    QTest::addColumn<FieldType>("expected");
    QTest::newRow("NUMBER(12,2) -> float") << SourceKind::FormattedExactNumeric << 12 << 2 << true << ftFloat;
    // A nonzero scale sends a formatted number to ftFloat even at 38 digits; with scale 0, as in
    // the next row, it keeps ftFMTBcd.
    QTest::newRow("FMTBcd 38,38 -> float") << SourceKind::FormattedExactNumeric << 38 << 38 << true << ftFloat;
    QTest::newRow("FMTBcd scale 0 keeps default") << SourceKind::FormattedExactNumeric << 10 << 0 << true << ftFMTBcd;
    // The bounds sit at 2, 4 and 8 digits. Nines filling each width fit the type chosen: 99 in 8
    // bits, 9999 in 16, 99999999 in 32. Nine digits would fit 32 bits as well, but the rule stops
    // at 8.
    QTest::newRow("NUMBER(1) -> 8-bit") << SourceKind::ExactNumeric << 1 << 0 << true << ftShortint;
    QTest::newRow("NUMBER(2) -> 8-bit") << SourceKind::ExactNumeric << 2 << 0 << true << ftShortint;
    QTest::newRow("NUMBER(3) -> 16-bit") << SourceKind::ExactNumeric << 3 << 0 << true << ftSmallint;
    QTest::newRow("NUMBER(4) -> 16-bit") << SourceKind::ExactNumeric << 4 << 0 << true << ftSmallint;
    QTest::newRow("NUMBER(5) -> 32-bit") << SourceKind::ExactNumeric << 5 << 0 << true << ftInteger;
    QTest::newRow("NUMBER(8) -> 32-bit") << SourceKind::ExactNumeric << 8 << 0 << true << ftInteger;
    QTest::newRow("NUMBER(9) keeps BCD") << SourceKind::ExactNumeric << 9 << 0 << true << ftBCD;
    QTest::newRow("DATE -> time stamp") << SourceKind::DateTime << 0 << 0 << true << ftTimeStamp;
    QTest::newRow("text") << SourceKind::Text << 0 << 0 << true << ftString;
    // Same input as the NUMBER(8) row above, so the flag alone turns ftInteger into ftBCD.
    QTest::newRow("rules off: NUMBER(8) stays BCD") << SourceKind::ExactNumeric << 8 << 0 << false << ftBCD;
    QTest::newRow("rules off: DATE is date-time") << SourceKind::DateTime << 0 << 0 << false << ftDateTime;
}

void tst_field_types::mapping()
{
    QFETCH(SourceKind, kind);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(bool, rules);
    QFETCH(FieldType, expected);
    // Names are compared instead of enum values so that a failure prints both types in words.
    QCOMPARE(fieldTypeName(mapFieldType({kind, precision, scale}, rules)), fieldTypeName(expected));
}

QTEST_APPLESS_MAIN(tst_field_types)
#include "tst_field_types.moc"
