#include "session_setup.h"

#include "installation_settings.h"
#include "role_error.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/query.h"

#include <QScopeGuard>

namespace session {

namespace {

// The role password is pasted into the statement (SET ROLE takes no bind
// variables), quoted so that it may start with a digit; only the characters of
// a plain Oracle password may reach it (never a quote).
void checkRolePassword(const QString &password)
{
    if (password.isEmpty())
        throw data::DbError(QStringLiteral("A senha da função ATRIO_USER não está configurada nesta instalação "
                                           "(variável ATRIO_ROLE_PASSWORD ou arquivo %1).")
                                .arg(installationSettingsFiles().join(QStringLiteral(" ou "))));
    if (!isPlainRolePassword(password))
        throw data::DbError(QStringLiteral(
            "A senha da função ATRIO_USER configurada nesta instalação contém caracteres não permitidos."));
}

void run(data::Connection &connection, const QString &sql)
{
    data::Query q(&connection);
    q.setSqlText(sql);
    q.execSql();
}

} // namespace

double companyCode(const QString &text)
{
    bool ok = false;
    const double v = data::strToFloat(text, &ok);
    return ok ? v : 0;
}

void enableRole(data::Connection &connection)
{
    QString rolePassword = readInstallationSettings().rolePassword;
    QString roleStatement;
    // Cleared in place once the query, declared after them, has let go of
    // its copy: no freed memory of ours keeps the password.
    const auto clear = qScopeGuard([&] {
        rolePassword.fill(u'\0');
        roleStatement.fill(u'\0');
    });
    checkRolePassword(rolePassword);
    data::Query q(&connection);
    roleStatement = QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY \"%1\"").arg(rolePassword);
    q.setSqlText(roleStatement);
    try {
        q.execSql();
    } catch (const data::DbError &e) {
        throw data::DbError(roleErrorText(e.message(), connection.userName(), rolePassword));
    }
}

void setLanguageSettings(data::Connection &connection)
{
    run(connection, QStringLiteral("BEGIN ATRIO.SET_NLS_PARAMETERS; END;"));
}

void setCompany(data::Connection &connection, double company)
{
    data::Query q(&connection);
    q.setSqlText(QStringLiteral("BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.execSql();
}

void runSessionSetup(data::Connection &connection, const QString &companyText)
{
    enableRole(connection);
    setLanguageSettings(connection);
    setCompany(connection, companyCode(companyText));
}

} // namespace session
