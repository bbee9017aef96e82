#pragma once
// The suite's tables as the embedded server declares them: one description of
// every table, column (with its Oracle type) and index, from which the DDL of
// the schema files is written and by which statements are typed.

#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3;

namespace embedded_db {

// One column of the suite's tables and its Oracle type.
struct ColumnDef {
    const char *name;
    const char *type;  // Oracle notation: NUMBER(8), NUMBER(14,2), VARCHAR2(60), DATE, BLOB
};

// One table of the suite's schemas with its key and the indexes the statements need.
struct TableDef {
    const char *schema;  // ATRIO_FIS, ...; "main" for the server's own tables such as DUAL
    const char *name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<QStringList> indexes;
};

// The schemas attached to every session, each stored in <schema>.db.
const QStringList &schemaNames();

// Attaches `file` to `db` as `schema`; SQLite's result code (SQLITE_OK when
// attached), its message left in `db`.
int attachSchemaFile(sqlite3 *db, const QString &file, const QString &schema);

const std::vector<TableDef> &suiteTables();

// The table `name` of `schema` (case-insensitive); an empty schema finds DUAL.
const TableDef *findTable(const QString &schema, const QString &name);

// The server's own tables in main.db: DUAL, users and roles with their password
// hashes, and the companies each user may work with.
extern const char *const kUsersTable;          // DB_USERS(NAME, SALT, HASH, ITERATIONS)
extern const char *const kRolesTable;          // DB_ROLES(NAME, SALT, HASH, ITERATIONS)
extern const char *const kUserCompaniesTable;  // USER_COMPANIES(USER_NAME, CODIGO_EMPRESA)
QStringList serverDdl();

// Statements that create the tables, indexes and triggers of one schema file,
// written for a connection on which that file is attached under its schema name.
QStringList schemaDdl(const QString &schema);

} // namespace embedded_db
