#pragma once
// Session state of one connection to the embedded server (user, enabled role,
// current company, language settings) and the server-side rules that go with
// it: logon against the users table, SET ROLE against the roles table, and an
// authorizer that keeps the suite's schemas closed until the role is enabled.

#include "oracle_date.h"

#include <QScopeGuard>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace embedded_db {

// The server side of one embedded connection: who is logged on, with which
// role, company and language settings (embedded engine layer).
class ServerSession {
public:
    // The user, upper-cased as Oracle stores unquoted names.
    ServerSession(sqlite3 *db, const QString &user);
    ~ServerSession();

    sqlite3 *db() const { return m_db; }
    const QString &user() const { return m_user; }
    bool roleEnabled() const { return m_roleEnabled; }
    const QVariant &company() const { return m_company; }
    void setCompany(const QVariant &v) { m_company = v; }
    const NlsSettings &nls() const { return m_nls; }
    void setNls(const NlsSettings &nls) { m_nls = nls; }
    // The session's time zone, "+HH:MM" or "-HH:MM": the local offset at logon
    // until ALTER SESSION SET TIME_ZONE changes it. Throws data::DbError
    // (ORA-01882) for a zone of another form, and then keeps the zone.
    const QString &timeZone() const { return m_timeZone; }
    void setTimeZone(const QString &zone);

    // SET ROLE `role` IDENTIFIED BY `password`; an empty role is SET ROLE NONE.
    // Throws data::DbError (ORA-01919, ORA-01979) and then leaves the roles as they were.
    void setRole(const QString &role, const QString &password);
    // 1 when the user may work with `company`, else 0.
    int permission(qint64 company);
    // Fails with PLS-00201 unless the role is enabled: the suite's routines are
    // executable through the role only.
    void requireRole(const char *routine) const;

    // Drops the statements the session keeps prepared (before the connection closes).
    void release();

    // Statements the server itself runs on the connection pass the authorizer
    // while the returned guard lives.
    [[nodiscard]] auto internal()
    {
        ++m_internal;
        return qScopeGuard([this] { --m_internal; });
    }

    // Installs the authorizer on the session's connection.
    void installAuthorizer();

private:
    static int authorize(void *self, int action, const char *a, const char *b, const char *database, const char *trigger);

    sqlite3 *m_db;
    QString m_user;
    bool m_roleEnabled = false;
    QVariant m_company;
    NlsSettings m_nls;
    QString m_timeZone;
    int m_internal = 0;
    sqlite3_stmt *m_permissionStmt = nullptr;
};

// Checks `user`/`password` against the users table of the open database `db`.
// Throws data::DbError "ORA-01017: ..." when the logon is refused.
QString logon(sqlite3 *db, const QString &user, const QString &password);

} // namespace embedded_db
