#pragma once
// Writes embedded databases for tests and tools: creates a new database folder
// (the suite's schema, DUAL, the role ATRIO_USER with its password, no users)
// or opens an existing one, then adds users and fixture rows with plain SQLite
// SQL. A new database is built in a temporary folder beside the target and only
// moved into place by commit(), so a failure never leaves a half-written database.
//
//   auto w = embedded_db::DatabaseWriter::create(dir + "/db", "ROLEPASSWORD");
//   w.addUser("TESTE", "senha", {1, 2});              // may use companies 1 and 2
//   w.exec("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')");
//   w.exec("INSERT INTO ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO (ID_BEM, DATA_REFERENCIA, VALOR)"
//          " VALUES (?, ?, ?)", {7, QDate(2024, 1, 31), 125.5});
//   w.commit();                                        // the folder now exists at dir + "/db"
//   // open it with the connection parameter Database=sqlite:<dir>/db
//
// Tables are named with their schema (ATRIO_FIS.BEM ...). Dates are stored as
// the text "YYYY-MM-DD HH:MM:SS" (bound QDate/QDateTime values are converted);
// write NULL, never '', for an empty text. Errors throw data::DbError with a
// message in Portuguese.

#include "password_hash.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace embedded_db {

// Writer of embedded database folders, for tests and tools (embedded engine layer).
class DatabaseWriter {
public:
    // A new database for `target`, which must not exist yet (its parent folders
    // are created). `passwordIterations` is the cost of the password hashes
    // written by this writer; tests may lower it to keep their logons quick.
    static DatabaseWriter create(const QString &target, const QString &rolePassword,
                                 int passwordIterations = kDefaultPasswordIterations);
    // An existing database folder, changed in place.
    static DatabaseWriter open(const QString &path, int passwordIterations = kDefaultPasswordIterations);

    DatabaseWriter(DatabaseWriter &&other) noexcept;
    DatabaseWriter &operator=(DatabaseWriter &&other) noexcept;
    ~DatabaseWriter();  // a new database that was not committed is removed

    // A user (name stored in upper case, as Oracle does) with its password and
    // the companies it may work with (ATRIO.PERMISSAO_EMPRESA).
    void addUser(const QString &name, const QString &password, const QList<qint64> &companies = {});
    void grantCompany(const QString &user, qint64 company);

    // Runs one or more plain SQLite statements.
    void exec(const QString &sql);
    // Runs one statement with `values` bound to its ? markers in order.
    void exec(const QString &sql, const QVariantList &values);

    // The open connection (main.db with the schemas attached), for bulk loads
    // with prepared statements.
    sqlite3 *handle() const;

    // Closes the files; a new database is then moved to its target.
    void commit();

private:
    struct Impl;
    explicit DatabaseWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Binds `value` to parameter `index` (1-based) the way the writer stores values.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);

} // namespace embedded_db
