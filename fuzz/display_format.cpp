// The display formats of the reporting layer: float-format strings
// ("#,0.00;-#,0.00") and field values as a report prints them.
//
// Input: one mode byte, then the format, a newline and the value's text.
//   mode & 1 == 0  formatFloat(format, value)
//   mode & 1 == 1  formatFieldValue(value, field type mode >> 1, format)
// The value is the text read as a C number ("1.5", "-1e300", "nan"), else
// its first eight bytes as a double.

#include "fuzz_support.h"

#include "data/field_types.h"
#include "reporting/display_format.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024) return 0;
    const uint8_t mode = data[0];
    const QList<QByteArray> f = fuzz::fieldsOf(fuzz::bytesOf(data + 1, size - 1), '\n', 2);
    const QString format = QString::fromUtf8(f[0]);
    bool ok = false;
    double value = f[1].toDouble(&ok);
    if (!ok) {
        char raw[sizeof(double)] = {};
        std::memcpy(raw, f[1].constData(), std::min<size_t>(sizeof raw, size_t(f[1].size())));
        std::memcpy(&value, raw, sizeof value);
    }

    if ((mode & 1) == 0) {
        (void)reporting::formatFloat(format, value);
        return 0;
    }
    const auto type = data::FieldType((mode >> 1) % (data::ftMemo + 1));
    QVariant v;
    if (data::isIntegerType(type)) v = qlonglong(std::isfinite(value) && std::fabs(value) < 9e18 ? value : 0);
    else if (data::isNumericType(type)) v = value;
    else if (data::isDateType(type)) v = QDateTime::fromString(QString::fromUtf8(f[1]), Qt::ISODate);
    else v = QString::fromUtf8(f[1]);
    (void)reporting::formatFieldValue(v, type, format);
    return 0;
}
