/*
 * Checks who may use an embedded database connection and what their statements may touch. logon
 * verifies the user against the stored hash and returns the normalised name; a session then holds
 * that user's role state, time zone and company permissions. Once installed, the authorizer is
 * asked by SQLite while a statement is compiled, and it answers from the session's role flag. The
 * session's own reads of the server tables run under internal(), because the authorizer would
 * otherwise refuse them.
 */
#include "server_session.h"

#include "data/db_error.h"
#include "password_hash.h"
#include "schema.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

namespace embedded_db {

namespace {

// Reads a stored hash by name from one of the server's tables; false when absent.
bool readHash(sqlite3 *db, const char *table, const QString &name, PasswordHash *out)
{
    // A table name cannot be a bound parameter, so it is pasted in; callers pass only the
    // constants from schema.h. The user or role name is bound.
    const QByteArray sql = QByteArrayLiteral("SELECT SALT, HASH, ITERATIONS FROM main.") + table + " WHERE NAME = ?";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        throw data::DbError(QStringLiteral("ORA-00942: a tabela ou view não existe (%1)").arg(msg));
    }
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        found = true;
        // QByteArray copies the bytes, which is needed because SQLite's pointers end with the
        // statement.
        out->salt = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        out->hash = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 1)), sqlite3_column_bytes(stmt, 1));
        out->iterations = sqlite3_column_int(stmt, 2);
    }
    sqlite3_finalize(stmt);
    return found;
}

// Spends the time of a real check, so that an unknown name cannot be told from
// a wrong password by the time the refusal takes.
void spendCheckTime(const QString &password)
{
    static const PasswordHash dummy{QByteArray(16, 'x'), QByteArray(32, 'y'), kDefaultPasswordIterations};
    verifyPassword(password, dummy);
}

// SQLite passes a null database name for actions that concern no database, hence the null test.
bool isSchema(const char *database)
{
    if (!database) return false;
    const QString db = QString::fromUtf8(database);
    for (const QString &s : schemaNames())
        if (db.compare(s, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// Reads DB_USERS without internal(), so it has to run before the authorizer is installed on this
// connection. An unknown name and a wrong password end in the same error. The returned name is
// trimmed and in upper case.
QString logon(sqlite3 *db, const QString &user, const QString &password)
{
    const QString name = user.trimmed().toUpper();
    PasswordHash stored;
    const bool found = !name.isEmpty() && readHash(db, kUsersTable, name, &stored);
    bool ok = false;
    if (found) ok = !password.isEmpty() && verifyPassword(password, stored);
    else spendCheckTime(password);
    if (!ok) throw data::DbError(QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado"));
    return name;
}

namespace {

QString offsetText(int seconds)
{
    // The sign is taken off first, so that division and remainder stay positive: -12600 seconds
    // gives 210 minutes and "-03:30". Zero gives "+00:00".
    const int minutes = qAbs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Starts with the machine's current offset from UTC, which stays fixed until setTimeZone is
// called, even across a daylight saving change.
ServerSession::ServerSession(sqlite3 *db, const QString &user)
    : m_db(db), m_user(user), m_timeZone(offsetText(QDateTime::currentDateTime().offsetFromUtc()))
{
}

void ServerSession::setTimeZone(const QString &zone)
{
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{1,2}):(\\d{2})$"));
    const auto m = offset.match(zone.trimmed());
    // Text that is not an offset, such as a region name, becomes 99 and fails the range check
    // below, leaving the old zone in place.
    const int hours = m.hasMatch() ? m.captured(2).toInt() : 99;
    const int minutes = m.hasMatch() ? m.captured(3).toInt() : 99;
    if (hours > 14 || minutes > 59)
        throw data::DbError(QStringLiteral("ORA-01882: região do fuso horário não encontrada"));
    // Normalises the form: "-3:30" gives -60 * 210 = -12600 seconds and is kept as "-03:30".
    m_timeZone = offsetText((m.captured(1) == u"-" ? -60 : 60) * (hours * 60 + minutes));
}

ServerSession::~ServerSession()
{
    release();
}

// May be called more than once, since finalize ignores null. It has to happen before the
// connection is closed, which an open statement would hinder.
void ServerSession::release()
{
    sqlite3_finalize(m_permissionStmt);
    m_permissionStmt = nullptr;
}

// An empty role switches the rights off without a password. A failed attempt throws before the
// flag is touched, so the earlier state stays. Only the flag is kept, not which role was enabled.
void ServerSession::setRole(const QString &role, const QString &password)
{
    if (role.isEmpty()) {
        m_roleEnabled = false;
        return;
    }
    const QString name = role.toUpper();
    PasswordHash stored;
    bool found;
    {
        const auto internalStatement = internal();
        found = readHash(m_db, kRolesTable, name, &stored);
    }
    if (!found) throw data::DbError(QStringLiteral("ORA-01919: a função '%1' não existe").arg(name));
    if (password.isEmpty() || !verifyPassword(password, stored))
        throw data::DbError(QStringLiteral("ORA-01979: senha ausente ou inválida para a função '%1'").arg(name));
    m_roleEnabled = true;
}

void ServerSession::requireRole(const char *routine) const
{
    if (!m_roleEnabled)
        throw data::DbError(QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(QLatin1String(routine)));
}

// Gives 1 if the user may work with the company, otherwise 0; a failing step also counts as 0. The
// statement is prepared on the first call and kept for later ones.
int ServerSession::permission(qint64 company)
{
    // Held over the step as well, because SQLite may compile the statement again there after a
    // schema change and ask the authorizer anew.
    const auto internalStatement = internal();
    if (!m_permissionStmt) {
        const QByteArray sql = QByteArrayLiteral("SELECT 1 FROM main.") + kUserCompaniesTable
            + " WHERE USER_NAME = ? AND CODIGO_EMPRESA = ?";
        if (sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_permissionStmt, nullptr) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            release();
            throw data::DbError(QStringLiteral("ORA-00942: a tabela ou view não existe (%1)").arg(msg));
        }
    }
    const QByteArray user = m_user.toUtf8();
    sqlite3_bind_text(m_permissionStmt, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_permissionStmt, 2, company);
    const int rc = sqlite3_step(m_permissionStmt);
    // Resetting at once ends the read and lets the next call bind new values.
    sqlite3_reset(m_permissionStmt);
    return rc == SQLITE_ROW ? 1 : 0;
}

// SQLite keeps the bare pointer to this session, so the session must stay alive and in place as
// long as statements are compiled on the connection.
void ServerSession::installAuthorizer()
{
    sqlite3_set_authorizer(m_db, &ServerSession::authorize, this);
}

int ServerSession::authorize(void *self, int action, const char *a, const char *, const char *database, const char *)
{
    const auto *s = static_cast<const ServerSession *>(self);
    if (s->m_internal > 0) return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        if (isSchema(database)) return s->m_roleEnabled ? SQLITE_OK : SQLITE_DENY;
        if (database && qstrcmp(database, "main") == 0) {
            // The server's own tables (users, roles, permissions) are not for sessions to read.
            return qstricmp(a, "DUAL") == 0 || qstricmp(a, "sqlite_master") == 0 || qstricmp(a, "sqlite_schema") == 0
                ? SQLITE_OK : SQLITE_DENY;
        }
        // What remains here is mainly the temp database, whose tables can be read without a role.
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (isSchema(database)) return s->m_roleEnabled ? SQLITE_OK : SQLITE_DENY;
        // Sessions may write to temp tables but not to main, DUAL included. Creating a temp table
        // falls to the default below and needs m_internal above zero.
        return database && qstrcmp(database, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
    // Functions must pass for the suite's triggers too, whose NULLIF is checked along with the
    // statement that fires them.
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        // DDL, ATTACH, DETACH, PRAGMA and the like belong to the server, not to sessions.
        return SQLITE_DENY;
    }
}

} // namespace embedded_db
