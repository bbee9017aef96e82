#pragma once
// The SQL functions of the embedded engine, registered on each connection:
// Oracle's own (DECODE and NVL aside, which the rewriter turns into CASE and
// COALESCE), the helpers the rewriter calls (ORA_CONCAT, ORA_DIVISOR,
// ORA_SYSDATE...) and the suite's server routines. All treat the empty string
// as NULL, as Oracle does, and round on the decimal value.

#include <QDateTime>

struct sqlite3;

namespace embedded_db {

class ServerSession;

// Registers every function on `db`. The connection takes ownership of
// `session` and deletes it when it closes.
void registerOracleFunctions(sqlite3 *db, ServerSession *session);

// The server's clock: the local wall clock moved by the clock offset (see
// embedded_server.h), to the second.
QDateTime serverNow();

} // namespace embedded_db
