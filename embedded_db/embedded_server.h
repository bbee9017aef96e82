#pragma once
// Entry points of the embedded stand-in of the Oracle server: SQLite with the
// suite's schemas attached, Oracle functions registered and a rewriter that
// turns the Oracle-only forms of the module's statements into SQLite ones.
//
// A database is a folder: main.db (DUAL, users, roles, the companies each user
// may work with) and one file per schema (ATRIO.db, ATRIO_FIS.db, ATRIO_GER.db,
// ATRIO_MAT.db), attached under the schema's name. database_writer.h creates
// one; the demo generator fills one with a realistic data set.

#include "data/field_types.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3_stmt;

namespace embedded_db {

// Opens the database folder `path` on `db` (a QSQLITE connection, not yet open)
// and logs `user` on with `password`. Throws data::DbError with an Oracle-like
// message when the folder is not a database or the logon is refused
// ("ORA-01017: nome do usuário/senha inválido; logon negado"). The session
// starts without the role ATRIO_USER: until SET ROLE enables it, the suite's
// schemas and routines are closed to it.
void openSession(QSqlDatabase &db, const QString &path, const QString &user, const QString &password);

// Why `path` is no database folder, in Portuguese (the folder is missing, or
// holds no database); empty when it is one. A logon to it is refused with
// ORA-12154.
QString databaseFolderProblem(const QString &path);

// Before a statement: throws data::DbError (ORA-01116) when a file of the
// session's database was removed or cannot be read any more; a schema file
// replaced by another (a copy put back) is attached again.
void checkDatabaseFiles(QSqlDatabase &db);

// Forgets the session state kept for `db` (call before closing it).
void closeSession(QSqlDatabase &db);

// Ends every open session, as a server restart, a broken network, an idle
// limit or a DBA would: each later statement on one of them fails with
// `message` until it is closed. For tests of a lost connection.
void endAllSessions(const QString &message = QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));

// The SQLite text of an Oracle statement (see statement_rewriter.h for what
// changes). Throws data::DbError for a form the stand-in cannot run. Bind
// markers (:NAME) are kept as they are.
QString rewrite(const QString &oracleSql);
// The texts the engine keeps of the statements it ran (both sides of each
// rewrite, those whose columns it typed), for tests: the statement that
// enables a role is never among them, as it carries the role's password.
QStringList cachedStatementTexts();

// An Oracle-like message in Portuguese for an error that SQLite reported while
// preparing or running a rewritten statement; messages of the server's own
// (ORA-..., PLS-...) pass unchanged.
QString oracleErrorText(const QString &sqliteMessage);

// Canonical stored form of dates: "YYYY-MM-DD HH:MM:SS".
QString dateToText(const QDateTime &dt);
QDateTime textToDate(const QString &text);  // invalid when not in the canonical form

// Source type of result column `column` of a prepared statement, as Oracle
// would describe it: from the column's declared type, or, for an expression,
// from the statement text `oracleSql`. SourceKind::Unknown when it cannot tell.
data::SourceType columnSourceType(sqlite3_stmt *stmt, int column, const QString &oracleSql);

// Moves the server's clock (SYSDATE) by `seconds` for the whole process. Until
// it is called, the environment variable ATRIO_EMBEDDED_CLOCK_OFFSET (seconds)
// gives the offset, read at every use. For tests of clock checks; the
// embedded engine only.
void setClockOffsetSeconds(qint64 seconds);
qint64 clockOffsetSeconds();

} // namespace embedded_db
