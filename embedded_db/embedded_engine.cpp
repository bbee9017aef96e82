// The embedded stand-in's engine of the data-access layer, registered under the
// scheme "sqlite" ("sqlite:PATH" opens the database folder PATH).
//
// It registers itself from a static initialiser. Nothing refers to this object,
// so a static link would drop it: the library is linked whole into every
// program (embedded_db/CMakeLists.txt).

#include "embedded_server.h"

#include "data/engine.h"
#include "data/params.h"

#include <QSqlQuery>
#include <QSqlResult>

namespace embedded_db {

namespace {

class EmbeddedEngine : public data::Engine {
public:
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    void open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password) override
    {
        openSession(db, target, user, password);
    }

    void close(QSqlDatabase &db) override { closeSession(db); }

    void beforeStatement(QSqlDatabase &db) const override { checkDatabaseFiles(db); }

    QString nativeSql(const QString &oracleSql) const override { return rewrite(oracleSql); }

    // Dates in the canonical text, the empty string as NULL (Oracle does not
    // tell them apart).
    QVariant bindValue(const data::Param &p) const override
    {
        if (p.isNull()) return QVariant();
        const QVariant &v = p.value();
        switch (v.typeId()) {
        case QMetaType::QDateTime: return dateToText(v.toDateTime());
        case QMetaType::QDate: return dateToText(data::naiveDateTime(v.toDate()));
        case QMetaType::QString: return v.toString().isEmpty() ? QVariant() : v;
        case QMetaType::Bool: return v.toBool() ? 1 : 0;
        default: break;
        }
        if (p.dataType() == data::ftFloat && v.canConvert<double>()) return v.toDouble();
        return v;
    }

    data::SourceType columnType(const QSqlQuery &q, int column, const QString &oracleSql) const override
    {
        sqlite3_stmt *handle = nullptr;
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            handle = *static_cast<sqlite3_stmt *const *>(h.constData());
        return columnSourceType(handle, column, oracleSql);
    }

    // The database folder stands where Oracle has its net service name.
    data::TargetCheck checkTarget(const QString &target) const override
    {
        data::TargetCheck c;
        const QString problem = databaseFolderProblem(target);
        c.found = problem.isEmpty();
        if (c.found) {
            c.text = QStringLiteral("banco embutido na pasta %1").arg(target);
        } else {
            c.text = QStringLiteral("banco embutido: %1").arg(problem);
            c.whatToDo = QStringLiteral("Informe no nome do servidor sqlite: seguido da pasta de um banco embutido, "
                                        "como a que o atrio-demo-db cria.");
        }
        return c;
    }

    // SQLite's messages become the Oracle-like ones the users see on Oracle.
    QString errorText(const QSqlError &e) const override { return oracleErrorText(data::databaseText(e)); }
};

const bool g_registered = [] {
    data::registerEngine(QStringLiteral("sqlite"), new data::EngineCreator<EmbeddedEngine>);
    return true;
}();

} // namespace

} // namespace embedded_db
