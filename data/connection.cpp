/*
 * Opens and closes a database session through the engine that the database parameter selects,
 * keeping Qt's registry of named connections in step. A Connection stores only the Qt name and
 * fetches the handle by it when needed, because Qt wants no handle left when a name is removed.
 * The engine exists from a successful open() until close(), and reconnect() runs the two in turn.
 */
#include "connection.h"

#include "db_error.h"
#include "engine.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>

#include <dlfcn.h>

namespace data {

namespace {

QString nextQtConnectionName()
{
    // Atomic, so threads never draw the same name; adding a connection under a name in use would
    // replace the first.
    static QAtomicInt counter;
    return QStringLiteral("rb_connection_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Why the plugin of the Qt SQL driver `driver` does not load, in the dynamic
// loader's words (naming the library it misses); empty when no plugin file of
// the usual name is found. Qt's plugin loader keeps only "Unknown error" once
// its first attempt failed, so the loader is asked directly.
QString pluginLoadError(const QString &driver)
{
    // Drops the leading Q: QOCI becomes libqsqloci.so.
    const QString file = QStringLiteral("sqldrivers/libqsql%1.so").arg(driver.mid(1).toLower());
    for (const QString &dir : QCoreApplication::libraryPaths()) {
        const QByteArray path = QFile::encodeName(dir + u'/' + file);
        if (!QFileInfo::exists(QFile::decodeName(path))) continue;
        if (void *handle = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL)) {
            ::dlclose(handle);
            // This copy loads, so it explains no failure; a later folder may hold one that does
            // not.
            continue;
        }
        const char *why = ::dlerror();
        return why ? QString::fromLocal8Bit(why) : QString();
    }
    return {};
}

} // namespace

DriverCheck checkDriver(const Engine &engine)
{
    const QString driver = engine.driverName();
    DriverCheck c;
    c.installed = QSqlDatabase::isDriverAvailable(driver);
    if (!c.installed) {
        c.message = QStringLiteral("O driver de banco de dados %1 não está disponível nesta instalação").arg(driver);
        return c;
    }
    // isDriverAvailable reads the plugin's metadata only: loading it is what
    // needs the client libraries it is linked with.
    const QString name = nextQtConnectionName();
    // The temporary handle is gone by the end of this statement, so the name can be removed next.
    // The probe never opens a session.
    c.loads = QSqlDatabase::addDatabase(driver, name).isValid();
    QSqlDatabase::removeDatabase(name);
    if (!c.loads) c.message = engine.driverLoadFailure(pluginLoadError(driver));
    return c;
}

QString ConnectionParams::value(const QString &name) const
{
    for (const auto &p : m_items)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return p.second;
    return QString();
}

bool ConnectionParams::contains(const QString &name) const
{
    for (const auto &p : m_items)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void ConnectionParams::setValue(const QString &name, const QString &value)
{
    for (auto &p : m_items) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value changes: the name keeps the spelling it was first stored with.
            p.second = value;
            return;
        }
    }
    m_items.append({name, value});
}

void ConnectionParams::remove(const QString &name)
{
    m_items.removeIf([&](const QPair<QString, QString> &p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList ConnectionParams::toStringList() const
{
    QStringList out;
    for (const auto &p : m_items) out << p.first + QLatin1Char('=') + p.second;
    return out;
}

Connection::Connection(QObject *parent) : QObject(parent), m_qtName(nextQtConnectionName()) {}

Connection::~Connection()
{
    close();
}

const Engine &Connection::engine() const
{
    // The engine pointer is null while closed. The reference returned ends with close(), so it
    // must not be kept across a reconnect.
    if (!m_connected) throw DbError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    return *m_engine;
}

QSqlDatabase Connection::sqlDatabase() const
{
    if (!m_connected) throw DbError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    // false keeps Qt from opening a closed connection by itself. Release the handle before close()
    // removes the name.
    return QSqlDatabase::database(m_qtName, false);
}

void Connection::open()
{
    if (m_connected) return;
    // Runs before the parameters are read, so the hook can still set the database, user or
    // password.
    if (beforeConnect) beforeConnect(*this);

    if (database().trimmed().isEmpty())
        throw DbError(QStringLiteral("O banco de dados da conexão não foi informado (nome do servidor vazio)."));
    EngineChoice choice = createEngine(database());
    if (const DriverCheck driver = checkDriver(*choice.engine); !driver.loads) throw DbError(driver.message);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(choice.engine->driverName(), m_qtName);
        // If the engine's open throws, the handle is dropped first and the name after it, leaving
        // the name free for another attempt.
        auto forget = qScopeGuard([&] {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_qtName);
        });
        choice.engine->open(db, choice.target, userName(), password());
        forget.dismiss();
    }
    m_engine = std::move(choice.engine);
    // Set before the hook runs, since engine() and sqlDatabase() throw until then.
    m_connected = true;
    if (afterConnect) afterConnect(*this);
}

void Connection::reconnect()
{
    close();  // not lost while opening: the after-connect hook runs statements
    try {
        open();
    } catch (...) {
        // Needed when the hook failed, as the session is then open; after a failed opening it does
        // nothing.
        close();
        // Set directly and after close(): markLost() would copy m_connected, which is false by
        // now.
        m_lost = true;
        throw;
    }
}

void Connection::close()
{
    if (!m_connected) return;
    // Sent while the session is still open, so that queries can release their statements through
    // it.
    emit beforeDisconnect();
    {
        // The block ends this handle before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        m_engine->close(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_qtName);
    m_connected = false;
    m_lost = false;
    m_engine.reset();
    emit afterDisconnect();
}

} // namespace data
