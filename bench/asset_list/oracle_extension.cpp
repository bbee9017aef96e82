// A SQLite loadable extension with the embedded engine's Oracle functions, so
// that the sqlite3 shell can run the rewritten asset statements in the
// benchmark. The session is the demo user's, with the role enabled from the
// password in ATRIO_BENCH_ROLE_PASSWORD.
#include "embedded_db/oracle_functions.h"
#include "embedded_db/server_session.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

extern "C" int sqlite3_extension_init(sqlite3 *db, char **errorMessage, const void *)
{
    try {
        auto *session = new embedded_db::ServerSession(db, QStringLiteral("DEMO"));
        session->setRole(QStringLiteral("ATRIO_USER"), qEnvironmentVariable("ATRIO_BENCH_ROLE_PASSWORD"));
        session->setCompany(0);
        embedded_db::registerOracleFunctions(db, session);
        return SQLITE_OK;
    } catch (const std::exception &e) {
        *errorMessage = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}
