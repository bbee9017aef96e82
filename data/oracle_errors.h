#pragma once
// Oracle's error codes read out of a driver's message (data-access layer). QOCI
// hands over the server's text ("ORA-01979: ..."); QODBC puts the driver
// manager's and driver's names before it ("[Oracle][ODBC][Ora]ORA-01979: ..."),
// so a code is looked for anywhere in the message, never only at its start.

#include <QString>

namespace data {

// The first code "ORA-NNNNN" in `message`; empty when there is none.
QString oracleErrorCode(const QString &message);

// The code in `message` that says the session's link to the server is gone:
// ORA-03113 (end of file on the communication channel), ORA-03114 (not
// connected) or ORA-03135 (connection lost contact); empty when none does.
QString lostConnectionCode(const QString &message);

// What a user reads for a lost connection: it says so, that the next action
// connects again, and the server's code.
QString lostConnectionText(const QString &code);

} // namespace data
