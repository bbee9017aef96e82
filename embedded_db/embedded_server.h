#pragma once
// Entry points of the embedded stand-in of the Oracle server: SQLite with the
// suite's schemas attached, Oracle functions registered and a rewriter that
// turns the Oracle-only forms of the module's statements into SQLite ones.
//
// A database is a folder: main.db (DUAL, users, roles, per-session objects) and
// one file per schema (ATRIO.db, ATRIO_FIS.db, ATRIO_GER.db, ATRIO_MAT.db),
// attached under the schema's name.

#include "data/field_types.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

struct sqlite3_stmt;

namespace embedded_db {

// Opens the database folder `path` on `db` (a QSQLITE connection, not yet open)
// and logs `user` on with `password`. Throws data::DbError with an Oracle-like
// message when the folder is not a database or the logon is refused.
void openSession(QSqlDatabase &db, const QString &path, const QString &user, const QString &password);

// Forgets the session state kept for `db` (call before closing it).
void closeSession(QSqlDatabase &db);

// The SQLite text of an Oracle statement. Throws data::DbError for a form the
// stand-in cannot run. Bind markers (:NAME) are kept as they are.
QString rewrite(const QString &oracleSql);

// Canonical stored form of dates: "YYYY-MM-DD HH:MM:SS".
QString dateToText(const QDateTime &dt);
QDateTime textToDate(const QString &text);  // invalid when not in the canonical form

// Source type of result column `column` of a prepared statement, as Oracle
// would describe it: from the column's declared type, or, for an expression,
// from the statement text `oracleSql`. SourceKind::Unknown when it cannot tell.
data::SourceType columnSourceType(sqlite3_stmt *stmt, int column, const QString &oracleSql);

} // namespace embedded_db
