#pragma once
// Oracle's error codes read out of a driver's message (data-access layer). QOCI
// hands over the server's text ("ORA-01979: ..."); QODBC puts the driver
// manager's and driver's names before it ("[Oracle][ODBC][Ora]ORA-01979: ..."),
// so a code is looked for anywhere in the message, never only at its start.

#include <QString>

namespace data {

// The first code "ORA-NNNNN" in `message`; empty when there is none.
QString oracleErrorCode(const QString &message);

// The code in `message` that says the session is gone and only a new logon
// helps: the link cut (ORA-03113, ORA-03114, ORA-03135, ORA-12537, ORA-12547,
// ORA-12570, ORA-12571), the idle limit (ORA-02396), a session killed
// (ORA-00028), not logged on (ORA-01012) or drained (ORA-25408); empty when
// none does.
QString lostConnectionCode(const QString &message);

// `message` with the driver's native error code put before it as "ORA-NNNNN: "
// when the message names no Oracle code itself (a driver may give the code
// apart from a text that lacks it).
QString withNativeCode(const QString &message, const QString &nativeCode);

// What a user reads for a lost connection: it says so, that the next action
// connects again, and the server's code.
QString lostConnectionText(const QString &code);

} // namespace data
