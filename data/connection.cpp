#include "connection.h"

#include "db_error.h"
#include "embedded_db/embedded_server.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace data {

namespace {

QString nextQtConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("rb_connection_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

const QString kEmbeddedPrefix = QStringLiteral("sqlite:");

} // namespace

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

Connection::Engine Connection::engineFor(const QString &database)
{
    return database.startsWith(kEmbeddedPrefix, Qt::CaseInsensitive) ? Engine::Embedded : Engine::Oracle;
}

Connection::Engine Connection::engine() const
{
    return m_connected ? m_openEngine : engineFor(database());
}

QSqlDatabase Connection::sqlDatabase() const
{
    if (!m_connected) throw DbError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    return QSqlDatabase::database(m_qtName, false);
}

QString Connection::nativeSql(const QString &oracleSql) const
{
    return engine() == Engine::Embedded ? embedded_db::rewrite(oracleSql) : oracleSql;
}

void Connection::open()
{
    if (m_connected) return;
    if (beforeConnect) beforeConnect(*this);

    const QString dbParam = database();
    const Engine engine = engineFor(dbParam);
    {
        QString driver = QStringLiteral("QSQLITE");
        if (engine == Engine::Oracle) {
            driver = qEnvironmentVariable("ATRIO_SQL_DRIVER", QStringLiteral("QOCI")).trimmed().toUpper();
            if (driver != u"QOCI" && driver != u"QODBC") driver = QStringLiteral("QOCI");
        }
        if (!QSqlDatabase::isDriverAvailable(driver))
            throw DbError(QStringLiteral("O driver de banco de dados %1 não está disponível nesta instalação").arg(driver));
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_qtName);
        try {
            if (engine == Engine::Embedded) {
                embedded_db::openSession(db, dbParam.mid(kEmbeddedPrefix.size()), userName(), password());
            } else {
                db.setDatabaseName(dbParam);
                db.setUserName(userName());
                db.setPassword(password());
                if (!db.open()) {
                    const QSqlError e = db.lastError();
                    throw DbError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
                }
                // Date parameters travel as wall-clock values marked UTC, and
                // QOCI sends them with that zone; in a session of another zone
                // Oracle would shift every DATE column before comparing. SYSDATE
                // does not depend on this setting.
                if (driver == u"QOCI") {
                    QSqlQuery zone(db);
                    if (!zone.exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'"))) {
                        const QSqlError e = zone.lastError();
                        throw DbError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
                    }
                }
            }
        } catch (...) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_qtName);
            throw;
        }
    }
    m_openEngine = engine;
    m_connected = true;
    if (afterConnect) afterConnect(*this);
}

void Connection::close()
{
    if (!m_connected) return;
    emit beforeDisconnect();
    {
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        if (m_openEngine == Engine::Embedded) embedded_db::closeSession(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_qtName);
    m_connected = false;
    emit afterDisconnect();
}

} // namespace data
