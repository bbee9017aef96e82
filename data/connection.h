#pragma once
// Database connection of the data-access layer: a NAME=VALUE parameter list
// (names case-insensitive), before- and after-connect hooks, and the engine
// chosen by the database parameter (engine.h): "scheme:..." opens the engine
// registered under that scheme (the embedded stand-in registers "sqlite"),
// anything else is an Oracle net service name.

#include "field_types.h"

#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace data {

class Engine;

class ConnectionParams {
public:
    QString value(const QString &name) const;  // empty when absent
    bool contains(const QString &name) const;
    void setValue(const QString &name, const QString &value);  // replaces, keeps the position
    void remove(const QString &name);
    void clear() { m_items.clear(); }
    int count() const { return int(m_items.size()); }
    const QVector<QPair<QString, QString>> &items() const { return m_items; }
    QStringList toStringList() const;  // NAME=VALUE lines
    bool operator==(const ConnectionParams &o) const { return m_items == o.m_items; }

private:
    QVector<QPair<QString, QString>> m_items;
};

// The Qt SQL driver of `engine` as this installation has it: its plugin
// listed (installed), and loaded with the libraries it is linked with. When
// it is not usable, `message` says so in the user's words, with what to check.
struct DriverCheck {
    bool installed = false;
    bool loads = false;
    QString message;
};
DriverCheck checkDriver(const Engine &engine);

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    QString connectionName() const { return m_connectionName; }
    void setConnectionName(const QString &n) { m_connectionName = n; }
    ConnectionParams &params() { return m_params; }
    const ConnectionParams &params() const { return m_params; }

    // Shorthands for the standard parameters "Database", "User_Name", "Password", "DriverID".
    QString database() const { return m_params.value(QStringLiteral("Database")); }
    void setDatabase(const QString &v) { m_params.setValue(QStringLiteral("Database"), v); }
    QString userName() const { return m_params.value(QStringLiteral("User_Name")); }
    void setUserName(const QString &v) { m_params.setValue(QStringLiteral("User_Name"), v); }
    QString password() const { return m_params.value(QStringLiteral("Password")); }
    void setPassword(const QString &v) { m_params.setValue(QStringLiteral("Password"), v); }

    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    bool mappingRules() const { return m_mappingRules; }
    void setMappingRules(bool on) { m_mappingRules = on; }

    // Run on every opening: before the session is opened, and after it opened.
    // An exception of the after-connect hook reaches the caller of open(); the
    // connection then stays open.
    std::function<void(Connection &)> beforeConnect;
    std::function<void(Connection &)> afterConnect;

    void open();
    void close();
    bool connected() const { return m_connected; }

    // A statement found the session's link to the server gone (ORA-03113 and
    // the like). The next statement first connects again, once, with the same
    // parameters, so the after-connect hook prepares the new session.
    bool lost() const { return m_lost; }
    void markLost() { m_lost = m_connected; }
    // Closes and opens again. When the opening or its after-connect hook fails,
    // the connection is left closed and still lost, and the error reaches the
    // caller: the next statement tries again.
    void reconnect();
    void setConnected(bool on) { on ? open() : close(); }

    // For queries of this layer: the open session's engine and Qt connection.
    // Both throw DbError when the connection is not open.
    const Engine &engine() const;
    QSqlDatabase sqlDatabase() const;

signals:
    void beforeDisconnect();  // queries release their statements here
    void afterDisconnect();

private:
    QString m_connectionName = QStringLiteral("OracleConnection");
    QString m_qtName;  // unique name of the Qt connection
    ConnectionParams m_params;
    bool m_loginPrompt = false;
    bool m_mappingRules = false;
    bool m_connected = false;
    bool m_lost = false;
    std::unique_ptr<Engine> m_engine;  // while connected
};

} // namespace data
