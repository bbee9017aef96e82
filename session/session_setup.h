#pragma once
// The statements that prepare a new database session of the module (session
// layer): the application role, the language settings and the current
// company, run in that order by runSessionSetup. The session's time zone is
// left as the server and ATRIO.SET_NLS_PARAMETERS set it: every date
// parameter is cast to DATE, which keeps the wall-clock value whatever the zone. Each one runs on a
// temporary query and throws data::DbError whose text says what failed; the
// installation check runs them one at a time.

#include <QString>

namespace data {
class Connection;
}

namespace session {

// The company of a "DEFAULT COMPANY" text, read with the module's decimal
// separator (blanks around the number allowed); 0 when the text is empty or
// not a number.
double companyCode(const QString &text);

// SET ROLE ATRIO_USER with the installation's role password; a password that
// is not configured, not plain, or refused says what to fix (role_error.h).
void enableRole(data::Connection &connection);
// ATRIO.SET_NLS_PARAMETERS.
void setLanguageSettings(data::Connection &connection);
// ATRIO.PKG_ATRIO.SET_EMPRESA.
void setCompany(data::Connection &connection, double company);
// All three in order: the role is the first statement of a session. The first
// failure ends the set-up.
void runSessionSetup(data::Connection &connection, const QString &companyText);

} // namespace session
