#include "engine.h"

#include "oracle_engine.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace data {

namespace {

using Registry = QHash<QString, std::shared_ptr<EngineCreatorBase>>;  // by upper-case scheme

// Engines register from static initialisers of other libraries, before main
// runs, and connections choose theirs on the thread that opens them: one
// thread at a time, so the registry takes no lock. It must exist before the
// first registration runs.
Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

int Engine::columnSize(const QSqlQuery &q, int column) const
{
    Q_UNUSED(q)
    Q_UNUSED(column)
    return 0;
}

QString Engine::parameterMarker(const QVariant &) const
{
    return QStringLiteral("?");
}

QString Engine::driverLoadFailure(const QString &detail) const
{
    return QStringLiteral("O driver de banco de dados %1 está instalado, mas não pôde ser carregado%2")
        .arg(driverName(), detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail);
}

QString Engine::errorText(const QSqlError &e) const
{
    return databaseText(e);
}

void registerEngine(const QString &scheme, EngineCreatorBase *creator)
{
    registry().insert(scheme.toUpper(), std::shared_ptr<EngineCreatorBase>(creator));
}

EngineChoice createEngine(const QString &database)
{
    const qsizetype colon = database.indexOf(u':');
    if (colon > 0) {
        if (const auto creator = registry().value(database.left(colon).toUpper()))
            return {creator->createObject(), database.mid(colon + 1)};
    }
    return {std::make_unique<OracleEngine>(), database};
}

QString databaseText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

} // namespace data
