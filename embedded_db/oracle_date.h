#pragma once
// Oracle date format models for the embedded engine: the text of a date under
// a format (TO_CHAR, and a date turned into text by the session's default date
// format) and the date read from a text (TO_DATE). Pure functions.

#include <QDateTime>
#include <QString>

namespace embedded_db {

// The session's language settings that shape dates. A new session has Oracle's
// defaults; ATRIO.SET_NLS_PARAMETERS switches to the suite's settings.
struct NlsSettings {
    QString dateFormat = QStringLiteral("DD-MON-RR");
    bool portuguese = false;  // month and day names in Brazilian Portuguese, else American English

    static NlsSettings suiteSettings();  // DD/MM/YYYY, Brazilian Portuguese names
};

// Elements: YYYY RRRR YYY YY Y RR MONTH MON MM DDD DD D DAY DY HH HH12 HH24 MI SS
// SSSSS AM PM A.M. P.M. Q, the FM switch, quoted text and punctuation. Throws
// data::DbError (ORA-01821) for an element it does not know.
QString oracleFormatDate(const QDateTime &dt, const QString &format, const NlsSettings &nls);

// Reads `text` under `format`. Missing parts take Oracle's defaults (the
// current year and month, day 1, midnight). Throws data::DbError with Oracle's
// message when the text does not match or is not a date.
QDateTime oracleParseDate(const QString &text, const QString &format, const NlsSettings &nls, const QDate &today);

} // namespace embedded_db
