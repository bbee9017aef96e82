// The format models of the embedded engine: TO_CHAR of a date and of a number,
// TO_DATE, and the reading of a number's text (TO_NUMBER). An unknown model or
// a text that does not match must be refused with a DbError.
//
// Input: one mode byte, then two fields separated by a newline.
//   mode & 3 == 0  TO_CHAR(date, FIELD1); FIELD2 an ISO date-time, else a fixed one
//   mode & 3 == 1  TO_DATE(FIELD1, FIELD2)
//   mode & 3 == 2  TO_CHAR(number FIELD1, FIELD2)
//   mode & 3 == 3  TO_DATE(FIELD1, FIELD2), then TO_CHAR of that date by FIELD2
//   mode & 4       the suite's language settings, else the engine's defaults

#include "fuzz_support.h"

#include "data/db_error.h"
#include "embedded_db/oracle_date.h"
#include "embedded_db/oracle_number.h"

using namespace embedded_db;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 2048) return 0;
    const uint8_t mode = data[0];
    const QList<QByteArray> f = fuzz::fieldsOf(fuzz::bytesOf(data + 1, size - 1), '\n', 2);
    const QString first = QString::fromUtf8(f[0]), second = QString::fromUtf8(f[1]);
    const NlsSettings nls = mode & 4 ? NlsSettings::suiteSettings() : NlsSettings();
    const QDate today(2024, 6, 15);
    try {
        switch (mode & 3) {
        case 0: {
            QDateTime dt = QDateTime::fromString(second, Qt::ISODate);
            if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
                dt = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7), Qt::UTC);
            (void)oracleFormatDate(dt, first, nls);
            break;
        }
        case 1:
            (void)oracleParseDate(first, second, nls, today);
            break;
        case 2: {
            OracleDecimal d;
            if (!OracleDecimal::fromText(first, &d)) d = OracleDecimal::fromDouble(first.size() * -1234.5678);
            (void)oracleFormatNumber(d, second);
            break;
        }
        case 3: {
            const QDateTime dt = oracleParseDate(first, second, nls, today);
            if (!dt.isValid()) fuzz::broken("TO_DATE gave an invalid date without an error");
            (void)oracleFormatDate(dt, second, nls);
            break;
        }
        }
    } catch (const data::DbError &) {
    }
    return 0;
}
