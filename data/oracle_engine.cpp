#include "oracle_engine.h"

#include "db_error.h"
#include "params.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace data {

OracleEngine::OracleEngine()
{
    m_driver = qEnvironmentVariable("ATRIO_SQL_DRIVER", QStringLiteral("QOCI")).trimmed().toUpper();
    if (m_driver != u"QOCI" && m_driver != u"QODBC") m_driver = QStringLiteral("QOCI");
}

void OracleEngine::open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password)
{
    db.setDatabaseName(target);
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) throw DbError(databaseText(db.lastError()));
}

QVariant OracleEngine::bindValue(const Param &p) const
{
    if (!p.isNull()) return p.value();
    switch (p.dataType()) {
    case ftDate: case ftDateTime: case ftTimeStamp: return QVariant(QMetaType::fromType<QDateTime>());
    case ftFloat: case ftBCD: case ftFMTBcd: return QVariant(QMetaType::fromType<double>());
    case ftShortint: case ftSmallint: case ftInteger: case ftLargeint: return QVariant(QMetaType::fromType<qlonglong>());
    case ftBlob: return QVariant(QMetaType::fromType<QByteArray>());
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

SourceType OracleEngine::columnType(const QSqlQuery &q, int column, const QString &) const
{
    const QSqlField f = q.record().field(column);
    SourceType s;
    const int len = f.length(), prec = f.precision();
    switch (f.metaType().id()) {
    case QMetaType::QString:
        s.kind = SourceKind::Text;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        if (prec > 0) {
            s = {SourceKind::FormattedExactNumeric, len, prec};
        } else if (prec == 0 && len > 0) {
            s = {SourceKind::ExactNumeric, len, 0};
        } else {
            // An unconstrained NUMBER: QOCI reports scale -127 for it.
            s = {SourceKind::FormattedExactNumeric, 38, 38};
        }
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        s.kind = SourceKind::DateTime;
        break;
    case QMetaType::QByteArray:
        s.kind = SourceKind::Blob;
        break;
    default:
        break;
    }
    return s;
}

int OracleEngine::columnSize(const QSqlQuery &q, int column) const
{
    return q.record().field(column).length();
}

} // namespace data
