#pragma once
// The statements that prepare a new database session of the module (session
// layer): the application role, the language settings, the current company
// and the time zone, run in that order by runSessionSetup. Each one runs on a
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
// The session's time zone, UTC.
void setUtcTimeZone(data::Connection &connection);

// All four in order: the role is the first statement of a session. The first
// failure ends the set-up.
void runSessionSetup(data::Connection &connection, const QString &companyText);

} // namespace session
