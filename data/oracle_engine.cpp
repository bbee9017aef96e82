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

OdbcLogon odbcLogon(const QString &odbcDriver, const QString &service, const QString &user, const QString &password)
{
    if (odbcDriver.trimmed().isEmpty())
        throw DbError(QStringLiteral("O nome do driver ODBC do Oracle não está configurado nesta instalação "
                                     "(variável ATRIO_ODBC_DRIVER)."));
    if (odbcDriver.contains(QChar()) || service.contains(QChar()) || user.contains(QChar()) || password.contains(QChar()))
        throw DbError(QStringLiteral("Os dados da conexão ODBC contêm um caractere nulo."));
    const QString connection = QStringLiteral("DRIVER=%1;DBQ=%2;UID=%3;FBS=%4")
                                   .arg(braced(odbcDriver.trimmed()), braced(service), braced(user))
                                   .arg(kOdbcFetchBufferBytes);
    if (connection.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw DbError(QStringLiteral("O nome do driver ODBC, o nome do serviço ou o usuário contém \".dsn\", que o "
                                     "driver QODBC do Qt toma pelo nome de um arquivo de fonte de dados; use outro "
                                     "nome ou o driver QOCI (ATRIO_SQL_DRIVER=QOCI)."));
    return {connection, braced(password)};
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
        const OdbcLogon logon = odbcLogon(qEnvironmentVariable("ATRIO_ODBC_DRIVER"), target, user, password);
        db.setDatabaseName(logon.connectionString);
        db.setPassword(logon.password);
    } else {
        db.setDatabaseName(target);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("OCI_ATTR_PREFETCH_ROWS=%1").arg(kPrefetchRows));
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

QString OracleEngine::driverLoadFailure(const QString &detail) const
{
    const QString what = m_driver == u"QODBC"
        ? QStringLiteral("a biblioteca do unixODBC (pacote libodbc2) e o driver ODBC do Oracle registrado no "
                         "odbcinst.ini, com a pasta do Instant Client visível ao carregador")
        : QStringLiteral("a biblioteca do cliente Oracle (libclntsh, do Instant Client)");
    return QStringLiteral("O driver de banco de dados %1 está instalado, mas não pôde ser carregado: falta %2 ou a "
                          "libaio. Verifique: a pasta do Instant Client em um arquivo de /etc/ld.so.conf.d/, seguido "
                          "de \"ldconfig\" (ou essa pasta em LD_LIBRARY_PATH); o pacote libaio1 (libaio1t64 nas "
                          "versões mais novas do Debian e do Ubuntu).%3")
        .arg(m_driver, what,
             detail.isEmpty() ? QString() : QStringLiteral(" Erro do carregador: %1").arg(detail));
}

QString OracleEngine::parameterMarker(const QVariant &value) const
{
    // Qt's Oracle and ODBC drivers bind a text as national characters;
    // compared with a VARCHAR2 column, Oracle would convert the column, and
    // its index would go unused. TO_CHAR converts the parameter instead.
    return value.typeId() == QMetaType::QString ? QStringLiteral("TO_CHAR(?)") : QStringLiteral("?");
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
