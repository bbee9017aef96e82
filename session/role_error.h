#pragma once
// What the installer reads when the statement that enables the application
// role ATRIO_USER fails (session layer): the server's code, found anywhere in
// the driver's message, says what to fix. A wrong role password (ORA-01979)
// is a setting of the installation; a role not granted to the user
// (ORA-01924) or missing (ORA-01919) is a grant a DBA runs, written out; any
// other error is the server's own text with its code.

#include <QString>

namespace session {

// `serverMessage`: the driver's message for the failed statement; `user`: the
// user that logged on; `rolePassword`: the password the statement carried,
// masked wherever the server's text would quote it.
QString roleErrorText(const QString &serverMessage, const QString &user, const QString &rolePassword);

} // namespace session
