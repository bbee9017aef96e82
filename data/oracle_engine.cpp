#include "oracle_engine.h"

#include "db_error.h"
#include "params.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace data {

namespace {

// ODBC's SQL data types (sql.h), as QODBC reports them in QSqlField::typeID().
enum OdbcType {
    kSqlNumeric = 2, kSqlDecimal = 3, kSqlFloat = 6, kSqlReal = 7, kSqlDouble = 8,
};

// An unconstrained NUMBER (also what Oracle gives a computed number).
constexpr SourceType kUnconstrainedNumber{SourceKind::FormattedExactNumeric, 38, 38};

QString braced(const QString &value)
{
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// Types other than numbers, the same under both drivers.
SourceType nonNumericSourceType(const QSqlField &f)
{
    SourceType s;
    switch (f.metaType().id()) {
    case QMetaType::QString: s.kind = SourceKind::Text; break;
    case QMetaType::QDate: case QMetaType::QDateTime: s.kind = SourceKind::DateTime; break;
    case QMetaType::QByteArray: s.kind = SourceKind::Blob; break;
    default: break;
    }
    return s;
}

bool isNumberMetaType(const QSqlField &f)
{
    const int id = f.metaType().id();
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong
        || id == QMetaType::Double;
}

} // namespace

QString odbcConnectionString(const QString &odbcDriver, const QString &service, const QString &user,
                             const QString &password)
{
    if (odbcDriver.trimmed().isEmpty())
        throw DbError(QStringLiteral("O nome do driver ODBC do Oracle não está configurado nesta instalação "
                                     "(variável ATRIO_ODBC_DRIVER)."));
    if (odbcDriver.contains(QChar()) || service.contains(QChar()) || user.contains(QChar()) || password.contains(QChar()))
        throw DbError(QStringLiteral("Os dados da conexão ODBC contêm um caractere nulo."));
    return QStringLiteral("DRIVER=%1;DBQ=%2;UID=%3;PWD=%4")
        .arg(braced(odbcDriver.trimmed()), braced(service), braced(user), braced(password));
}

SourceType qociSourceType(const QSqlField &f)
{
    if (!isNumberMetaType(f)) return nonNumericSourceType(f);
    const int len = f.length(), prec = f.precision();
    if (prec > 0) return {SourceKind::FormattedExactNumeric, len, prec};
    if (prec == 0 && len > 0) return {SourceKind::ExactNumeric, len, 0};
    // Scale -127: an unconstrained NUMBER.
    return kUnconstrainedNumber;
}

SourceType qodbcSourceType(const QSqlField &f)
{
    const int size = f.length(), scale = qMax(f.precision(), 0);
    switch (f.typeID()) {
    case kSqlNumeric:
    case kSqlDecimal:
        // No column size: a NUMBER without precision.
        if (size <= 0) return kUnconstrainedNumber;
        if (scale > 0) return {SourceKind::FormattedExactNumeric, size, scale};
        return {SourceKind::ExactNumeric, size, 0};
    case kSqlFloat:
    case kSqlReal:
    case kSqlDouble:
        // Oracle's ODBC driver describes a NUMBER without precision as a float.
        return kUnconstrainedNumber;
    default:
        return isNumberMetaType(f) ? kUnconstrainedNumber : nonNumericSourceType(f);
    }
}

OracleEngine::OracleEngine()
{
    m_driver = qEnvironmentVariable("ATRIO_SQL_DRIVER", QStringLiteral("QOCI")).trimmed().toUpper();
    if (m_driver != u"QOCI" && m_driver != u"QODBC") m_driver = QStringLiteral("QOCI");
}

void OracleEngine::open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password)
{
    if (m_driver == u"QODBC") {
        // Everything goes into the connection string: QODBC would append a user
        // and password given apart without the braces.
        db.setDatabaseName(odbcConnectionString(qEnvironmentVariable("ATRIO_ODBC_DRIVER"), target, user, password));
    } else {
        db.setDatabaseName(target);
        db.setUserName(user);
        db.setPassword(password);
    }
    if (db.open()) return;
    throw DbError(databaseText(db.lastError()));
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
    return m_driver == u"QODBC" ? qodbcSourceType(f) : qociSourceType(f);
}

int OracleEngine::columnSize(const QSqlQuery &q, int column) const
{
    return q.record().field(column).length();
}

} // namespace data
