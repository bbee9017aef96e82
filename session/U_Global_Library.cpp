/*
 * Configures two connections that get their parameters and sessions in different ways. The main
 * one runs the session set-up after each connect. The worker has its parameters filled just before
 * it connects, from the main connection or, in offline mode, from a set of its own. The offline
 * flag is read inside these handlers, so it has to be set before a connection is opened to affect
 * it.
 */
#include "U_Global_Library.h"

#include "activity_log.h"
#include "installation_settings.h"
#include "session_setup.h"


TGlobal_Library *Global_Library = nullptr;

namespace {

// Constant-initialised: the module creates its instance while the library's
// static data is still being initialised.
constexpr QLatin1String kDefaultCompany("DEFAULT COMPANY");

// Parameter lists follow the NAME=VALUE list rule that an empty value removes the name.
void setOrRemove(data::ConnectionParams &params, const QString &name, const QString &value)
{
    // Removing matters when the worker connects again: a default company left from an earlier
    // connect goes when the main connection no longer has one.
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
    // The handler runs at connect time, so changes made to the main connection's parameters until
    // then still reach the worker.
    SQLconectionThreads->beforeConnect = [this](data::Connection &c) { SQLconectionThreadsBeforeConnect(&c); };

    DBXConnection = new data::Connection(this);
    DBXConnection->setObjectName(QStringLiteral("DBXConnection"));
    DBXConnection->setConnectionName(QStringLiteral("OracleConnection"));
    DBXConnection->params().setValue(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    DBXConnection->setLoginPrompt(false);
    DBXConnection->setMappingRules(true);
    DBXConnection->afterConnect = [this](data::Connection &c) { DBXConnectionAfterConnect(&c); };

    // Called directly, and last, because it reaches through SQLconectionThreads, which must
    // already exist.
    FormCreate(this);
}

TGlobal_Library::~TGlobal_Library()
{
    // Destroying an instance other than the global one leaves the global pointer as it is.
    if (Global_Library == this) Global_Library = nullptr;
}

void TGlobal_Library::FormCreate(QObject *)
{
    SQLconectionThreads->setConnected(false);
}

void TGlobal_Library::DBXConnectionAfterConnect(QObject *Sender)
{
    if (FePDVOFFLine) return;
    // A null sender or one that is not a connection gives null here, and the call does nothing.
    auto *connection = qobject_cast<data::Connection *>(Sender);
    if (!connection) return;
    // The company comes from the parameters of the connection that was just opened.
    session::runSessionSetup(*connection, connection->params().value(kDefaultCompany));
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(QObject *Sender)
{
    if (FePDVOFFLine) return;
    auto *connection = qobject_cast<data::Connection *>(Sender);
    if (!connection) return;
    // The company is read from the worker's own parameters, whichever connection was passed as the
    // sender.
    session::runSessionSetup(*connection, SQLconectionThreads->params().value(kDefaultCompany));
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(QObject *)
{
    data::ConnectionParams &params = SQLconectionThreads->params();
    // The offline branch changes only the names it lists, and other entries such as RowsetSize
    // stay as they were. The password is read from the installation settings at each connect; an
    // empty one removes the entry.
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
        // `params` is a reference, so this replaces the worker's whole list, including the
        // placeholders from the constructor.
        params = DBXConnection->params();
    }
    // Set after both branches, because the assignment above would overwrite an earlier value.
    params.setValue(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    // Acts on the main connection alone; the worker's session keeps its company.
    session::setCompany(*DBXConnection, codigo_empresa);
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    const QString base = m_logBaseFolder.isEmpty() ? session::hostExecutableFolder() : m_logBaseFolder;
    // writeActivityLog() would turn an empty base into "/LogPDV/", a folder at the file system's
    // root. An InOutError it raises passes on to the caller.
    if (base.isEmpty()) return;  // no folder to write to, as when it cannot be created
    session::writeActivityLog(base, msg, Nome);
}
