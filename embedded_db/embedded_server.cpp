#include "embedded_server.h"

#include "data/db_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace embedded_db {

namespace {

const char *const kSchemas[] = {"ATRIO", "ATRIO_FIS", "ATRIO_GER", "ATRIO_MAT"};

} // namespace

void openSession(QSqlDatabase &db, const QString &path, const QString &user, const QString &password)
{
    Q_UNUSED(user);
    Q_UNUSED(password);
    const QDir dir(path);
    if (!QFileInfo(dir.filePath(QStringLiteral("main.db"))).isFile())
        throw data::DbError(QStringLiteral("ORA-12154: TNS:não foi possível resolver o identificador de conexão: %1").arg(path));
    db.setDatabaseName(dir.filePath(QStringLiteral("main.db")));
    if (!db.open()) throw data::DbError(db.lastError().text());
    QSqlQuery q(db);
    for (const char *schema : kSchemas) {
        const QString file = dir.filePath(QString::fromLatin1(schema) + QStringLiteral(".db"));
        if (!QFileInfo(file).isFile()) continue;
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QString::fromLatin1(schema)));
        q.addBindValue(file);
        if (!q.exec()) throw data::DbError(q.lastError().text());
    }
}

void closeSession(QSqlDatabase &db)
{
    Q_UNUSED(db);
}

QString rewrite(const QString &oracleSql)
{
    return oracleSql;
}

QString dateToText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime textToDate(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid()) dt.setTimeSpec(Qt::UTC);
    return dt;
}

data::SourceType columnSourceType(sqlite3_stmt *stmt, int column, const QString &oracleSql)
{
    Q_UNUSED(oracleSql);
    data::SourceType s;
    if (!stmt) return s;
    const char *decl = sqlite3_column_decltype(stmt, column);
    if (!decl) return s;
    const QString t = QString::fromUtf8(decl).trimmed().toUpper();
    static const QRegularExpression num(QStringLiteral("^NUMBER\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
    const auto m = num.match(t);
    if (m.hasMatch()) {
        if (m.captured(1).isEmpty()) return {data::SourceKind::FormattedExactNumeric, 38, 38};
        const int p = m.captured(1).toInt(), sc = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        return {sc > 0 ? data::SourceKind::FormattedExactNumeric : data::SourceKind::ExactNumeric, p, sc};
    }
    if (t.startsWith(u"VARCHAR") || t.startsWith(u"CHAR") || t.startsWith(u"NVARCHAR") || t == u"CLOB" || t == u"TEXT")
        return {data::SourceKind::Text, 0, 0};
    if (t == u"DATE" || t.startsWith(u"TIMESTAMP")) return {data::SourceKind::DateTime, 0, 0};
    if (t == u"BLOB") return {data::SourceKind::Blob, 0, 0};
    if (t.startsWith(u"INT")) return {data::SourceKind::ExactNumeric, 19, 0};
    if (t == u"REAL" || t == u"FLOAT" || t == u"DOUBLE") return {data::SourceKind::Float, 0, 0};
    return s;
}

} // namespace embedded_db
