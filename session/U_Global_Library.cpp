#include "U_Global_Library.h"

#include "activity_log.h"
#include "installation_settings.h"
#include "role_error.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/query.h"

#include <QScopeGuard>


TGlobal_Library *Global_Library = nullptr;

namespace {

// Constant-initialised: the module creates its instance while the library's
// static data is still being initialised.
constexpr QLatin1String kDefaultCompany("DEFAULT COMPANY");
constexpr QLatin1String kSetEmpresa("BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;");

// The company of a "DEFAULT COMPANY" text, read with the module's decimal
// separator (blanks around the number allowed); 0 when the text is empty or
// not a number.
double companyCode(const QString &text)
{
    bool ok = false;
    const double v = data::strToFloat(text, &ok);
    return ok ? v : 0;
}

// The role password is pasted into the statement (SET ROLE takes no bind
// variables), quoted so that it may start with a digit; only the characters of
// a plain Oracle password may reach it (never a quote).
void checkRolePassword(const QString &password)
{
    if (password.isEmpty())
        throw data::DbError(QStringLiteral("A senha da função ATRIO_USER não está configurada nesta instalação "
                                           "(variável ATRIO_ROLE_PASSWORD ou arquivo %1).")
                                .arg(session::installationSettingsFiles().join(QStringLiteral(" ou "))));
    if (!session::isPlainRolePassword(password))
        throw data::DbError(QStringLiteral(
            "A senha da função ATRIO_USER configurada nesta instalação contém caracteres não permitidos."));
}

void setCompany(data::Query &q, double company)
{
    q.setSqlText(kSetEmpresa);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.execSql();
}

// Role, language settings, company and time zone, in this order: the role is
// the first statement of a session. The first failure ends the set-up. An
// error of the role statement says what to fix (role_error.h).
void runSessionSetup(data::Connection &connection, const QString &companyText)
{
    QString rolePassword = session::readInstallationSettings().rolePassword;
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
        throw data::DbError(session::roleErrorText(e.message(), connection.userName(), rolePassword));
    }
    q.setSqlText(QStringLiteral("BEGIN ATRIO.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    setCompany(q, companyCode(companyText));
    // Date parameters travel as wall-clock values marked UTC, and QOCI sends
    // them with that zone; in a session of another zone Oracle would shift every
    // DATE column before comparing. SYSDATE does not depend on this setting.
    q.setSqlText(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'"));
    q.execSql();
}

// Parameter lists follow the NAME=VALUE list rule that an empty value removes the name.
void setOrRemove(data::ConnectionParams &params, const QString &name, const QString &value)
{
    if (value.isEmpty())
        params.remove(name);
    else
        params.setValue(name, value);
}

} // namespace

TGlobal_Library::TGlobal_Library(QObject *Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("Global_Library"));

    SQLconectionThreads = new data::Connection(this);
    SQLconectionThreads->setObjectName(QStringLiteral("SQLconectionThreads"));
    SQLconectionThreads->setConnectionName(QStringLiteral("OracleConnection"));
    SQLconectionThreads->setLoginPrompt(false);
    // Placeholders only: the before-connect step puts the real values in.
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"DriverName", "Oracle"},
             {"DataBase", "Database Name"},
             {"User_Name", "user"},
             {"Password", ""},
             {"RowsetSize", "20"},
             {"BlobSize", "-1"},
             {"ErrorResourceFile", ""},
             {"Oracle TransIsolation", "ReadCommited"},
             {"OS Authentication", "False"},
             {"Multiple Transaction", "False"},
             {"Trim Char", "False"}})
        SQLconectionThreads->params().setValue(QString::fromLatin1(name), QString::fromLatin1(value));
    SQLconectionThreads->beforeConnect = [this](data::Connection &c) { SQLconectionThreadsBeforeConnect(&c); };

    DBXConnection = new data::Connection(this);
    DBXConnection->setObjectName(QStringLiteral("DBXConnection"));
    DBXConnection->setConnectionName(QStringLiteral("OracleConnection"));
    DBXConnection->params().setValue(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    DBXConnection->setLoginPrompt(false);
    DBXConnection->setMappingRules(true);
    DBXConnection->afterConnect = [this](data::Connection &c) { DBXConnectionAfterConnect(&c); };

    FormCreate(this);
}

TGlobal_Library::~TGlobal_Library()
{
    if (Global_Library == this) Global_Library = nullptr;
}

void TGlobal_Library::FormCreate(QObject *)
{
    SQLconectionThreads->setConnected(false);
}

void TGlobal_Library::DBXConnectionAfterConnect(QObject *Sender)
{
    if (FePDVOFFLine) return;
    auto *connection = qobject_cast<data::Connection *>(Sender);
    if (!connection) return;
    runSessionSetup(*connection, connection->params().value(kDefaultCompany));
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(QObject *Sender)
{
    if (FePDVOFFLine) return;
    auto *connection = qobject_cast<data::Connection *>(Sender);
    if (!connection) return;
    runSessionSetup(*connection, SQLconectionThreads->params().value(kDefaultCompany));
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(QObject *)
{
    data::ConnectionParams &params = SQLconectionThreads->params();
    if (FePDVOFFLine) {
        const data::ConnectionParams &main = DBXConnection->params();
        setOrRemove(params, QStringLiteral("DriverName"), QStringLiteral("Oracle (Core Lab)"));
        setOrRemove(params, QStringLiteral("ConnectionName"), QStringLiteral("Oracle (Core Lab)"));
        setOrRemove(params, QStringLiteral("LibraryName"), QStringLiteral("dbexpoda.dll"));
        setOrRemove(params, QStringLiteral("GetDriverFunc"), QStringLiteral("getSQLDriverORA"));
        setOrRemove(params, QStringLiteral("DATABASE"), main.value(QStringLiteral("Database")));
        setOrRemove(params, QStringLiteral("USER_NAME"), QStringLiteral("ATRIO$PDV"));
        setOrRemove(params, QStringLiteral("PASSWORD"), session::readInstallationSettings().pdvPassword);
        setOrRemove(params, kDefaultCompany, main.value(kDefaultCompany));
    } else {
        params = DBXConnection->params();
    }
    params.setValue(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    data::Query q(DBXConnection);
    setCompany(q, codigo_empresa);
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    const QString base = m_logBaseFolder.isEmpty() ? session::hostExecutableFolder() : m_logBaseFolder;
    if (base.isEmpty()) return;  // no folder to write to, as when it cannot be created
    session::writeActivityLog(base, msg, Nome);
}
