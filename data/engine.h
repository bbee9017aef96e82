#pragma once
// The engine interface of the data-access layer: what differs between the
// database engines a connection can open (the Qt driver, opening and closing a
// session, the statement text the engine runs, binding a value, a column's
// type, the text of an error). An engine registers a creator under a scheme,
// the way Qt's SQL drivers register: a database parameter "scheme:REST" opens
// that engine; any other database parameter is an Oracle net service name,
// opened by the Oracle engine of this layer.

#include "field_types.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace data {

class Param;

// What the installation check finds of a connection's target (the database
// parameter without its scheme): an Oracle net service name, an embedded
// database folder.
struct TargetCheck {
    bool found = false;
    // False when a logon may still reach the target by means the check cannot
    // see (a naming method other than tnsnames.ora).
    bool stopsLogon = true;
    QString text;      // what was found, or what is wrong
    QString whatToDo;  // when not found
};

// One connection's engine: created when the connection opens, dropped when it
// closes (data-access layer).
class Engine {
public:
    virtual ~Engine() = default;

    // The Qt SQL driver the session runs on ("QSQLITE", "QOCI", "QODBC").
    virtual QString driverName() const = 0;
    // Opens the session on `db` (added with driverName(), not yet open) and
    // logs `user` on. `target` is the database parameter without the scheme.
    // Throws DbError; `db` is then closed.
    virtual void open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password) = 0;
    // Before `db` closes.
    virtual void close(QSqlDatabase &) {}

    // Before each statement runs on `db`: a check that the session can still
    // reach its database. Throws DbError when it cannot.
    virtual void beforeStatement(QSqlDatabase &) const {}
    // The text the engine runs for a statement written in Oracle SQL.
    virtual QString nativeSql(const QString &oracleSql) const { return oracleSql; }
    // The value bound for a parameter.
    virtual QVariant bindValue(const Param &p) const = 0;
    // The statement text standing for a parameter bound with `value`
    // (bindValue's result): "?" or an expression holding one "?".
    virtual QString parameterMarker(const QVariant &value) const;
    // Source type of result column `column` of the executed statement `q`,
    // whose Oracle text is `oracleSql`; SourceKind::Unknown when it cannot tell.
    virtual SourceType columnType(const QSqlQuery &q, int column, const QString &oracleSql) const = 0;
    // Characters of a text column as the engine reports them; 0 when it does not.
    virtual int columnSize(const QSqlQuery &q, int column) const;
    // The message a user reads when the Qt driver's plugin is installed but
    // cannot be loaded (a library it needs is missing); `detail` is the
    // loader's own error, possibly empty.
    virtual QString driverLoadFailure(const QString &detail) const;
    // The message a user reads for a failed statement.
    virtual QString errorText(const QSqlError &e) const;

    // For the installation check. The client libraries the driver needs beyond
    // Qt's, each with the file it was loaded from (once the driver loaded);
    // empty for an engine that needs none.
    virtual QStringList clientLibraries() const { return {}; }
    // Whether `target` names a database this engine can find, and what to do
    // when it does not.
    virtual TargetCheck checkTarget(const QString &target) const = 0;
};

class EngineCreatorBase {
public:
    virtual ~EngineCreatorBase() = default;
    virtual std::unique_ptr<Engine> createObject() const = 0;
};

template <class T>
class EngineCreator : public EngineCreatorBase {
public:
    std::unique_ptr<Engine> createObject() const override { return std::make_unique<T>(); }
};

// Makes `creator` (owned from now on) the engine of database parameters
// "scheme:..." (scheme without the colon, letter case ignored). A second
// registration of a scheme replaces the first.
void registerEngine(const QString &scheme, EngineCreatorBase *creator);

// The engine for a database parameter, and the parameter without its scheme.
struct EngineChoice {
    std::unique_ptr<Engine> engine;
    QString target;
};
EngineChoice createEngine(const QString &database);

// The database's own text of an error, else Qt's.
QString databaseText(const QSqlError &e);

} // namespace data
