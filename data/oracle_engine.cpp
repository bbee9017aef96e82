/*
 * Connects to an Oracle server through one of two Qt SQL drivers and hides their differences from
 * the code that runs statements. The driver is chosen once, in the constructor, and open(),
 * columnType() and the diagnostic methods branch on that stored name. For a statement, bindValue()
 * prepares a value and parameterMarker() picks the marker from the result, so they are called in
 * that order; once it has run, columnType() translates the driver's description of a column.
 * checkTarget() looks a service name up in local files without connecting. A failed logon leaves
 * as a DbError whose text carries the Oracle code when one is known.
 */
#include "oracle_engine.h"

#include "db_error.h"
#include "net_service_name.h"
#include "oracle_errors.h"
#include "params.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <link.h>

namespace data {

namespace {

// ODBC's SQL data types (sql.h), as QODBC reports them in QSqlField::typeID().
enum OdbcType {
    kSqlNumeric = 2, kSqlDecimal = 3, kSqlFloat = 6, kSqlReal = 7, kSqlDouble = 8,
};

// An unconstrained NUMBER (also what Oracle gives a computed number).
constexpr SourceType kUnconstrainedNumber{SourceKind::FormattedExactNumeric, 38, 38};

// An undoubled closing brace would end the value early: a}b becomes {a}}b}.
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

// Integers and doubles both count, since Qt's numerical precision policy can change which of them
// a NUMBER arrives as.
bool isNumberMetaType(const QSqlField &f)
{
    const int id = f.metaType().id();
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong
        || id == QMetaType::Double;
}

// The file of the library loaded in this process whose name starts with
// `prefix` ("libclntsh"); empty when none is.
QString loadedLibrary(const QString &prefix)
{
    // dl_iterate_phdr takes a plain C function, so the callback can capture nothing; the prefix
    // goes in and the path comes out through this struct.
    struct Search {
        QByteArray prefix;
        QString path;
    } search{QFile::encodeName(prefix), QString()};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            // The main program is usually listed with an empty name, which matches no prefix.
            const QByteArray path(info->dlpi_name ? info->dlpi_name : "");
            const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
            // The prefix must be followed by .so or a hyphen, so libclntsh.so matches and
            // libclntshcore.so does not. Returning 0 goes on to the next library; returning 1 ends
            // the walk at the first match.
            if (!name.startsWith(s->prefix + ".so") && !name.startsWith(s->prefix + '-')) return 0;
            s->path = QFile::decodeName(path);
            return 1;
        },
        &search);
    return search.path;
}

} // namespace

OdbcLogon odbcLogon(const QString &odbcDriver, const QString &service, const QString &user, const QString &password)
{
    if (odbcDriver.trimmed().isEmpty())
        throw DbError(QStringLiteral("O nome do driver ODBC do Oracle não está configurado nesta instalação "
                                     "(variável ATRIO_ODBC_DRIVER)."));
    // QChar() is the null character. Code that reads the text as a null-terminated string would
    // stop there and lose the rest.
    if (odbcDriver.contains(QChar()) || service.contains(QChar()) || user.contains(QChar()) || password.contains(QChar()))
        throw DbError(QStringLiteral("Os dados da conexão ODBC contêm um caractere nulo."));
    // For driver Oracle, service ATRIO and user ana this gives
    // DRIVER={Oracle};DBQ={ATRIO};UID={ana};FBS=524288.
    const QString connection = QStringLiteral("DRIVER=%1;DBQ=%2;UID=%3;FBS=%4")
                                   .arg(braced(odbcDriver.trimmed()), braced(service), braced(user))
                                   .arg(kOdbcFetchBufferBytes);
    // Searching the finished string covers driver, service and user at once. The password is not
    // in it, so it may contain .dsn.
    if (connection.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw DbError(QStringLiteral("O nome do driver ODBC, o nome do serviço ou o usuário contém \".dsn\", que o "
                                     "driver QODBC do Qt toma pelo nome de um arquivo de fonte de dados; use outro "
                                     "nome ou o driver QOCI (ATRIO_SQL_DRIVER=QOCI)."));
    return {connection, braced(password)};
}

// NUMBER(10,2) arrives with length 10 and precision 2 and keeps both; NUMBER(10) arrives with 10
// and 0 and is an exact integer type. What fits neither case, a negative scale included, is
// treated as unconstrained.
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
    // The driver may report no decimals as -1; raised to 0, it takes the integer branch below, so
    // size 10 with -1 gives precision 10 and scale 0.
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
        // A numeric column under another type code is taken as unconstrained, and its size and
        // scale are not used.
        return isNumberMetaType(f) ? kUnconstrainedNumber : nonNumericSourceType(f);
    }
}

OracleEngine::OracleEngine()
{
    // Blanks and letter case do not matter, so " qodbc " selects QODBC. An empty or unknown value
    // falls back to QOCI without an error.
    m_driver = qEnvironmentVariable("ATRIO_SQL_DRIVER", QStringLiteral("QOCI")).trimmed().toUpper();
    if (m_driver != u"QOCI" && m_driver != u"QODBC") m_driver = QStringLiteral("QOCI");
}

void OracleEngine::open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password)
{
    if (m_driver == u"QODBC") {
        // odbcLogon() throws before db is changed, so refused values leave its settings as they
        // were. The user name is not set on db because the connection string already carries it as
        // UID.
        const OdbcLogon logon = odbcLogon(qEnvironmentVariable("ATRIO_ODBC_DRIVER"), target, user, password);
        db.setDatabaseName(logon.connectionString);
        db.setPassword(logon.password);
    } else {
        db.setDatabaseName(target);
        db.setUserName(user);
        db.setPassword(password);
        // Qt reads the connect options while opening, so they must be in place before db.open().
        db.setConnectOptions(qociConnectOptions());
    }
    if (db.open()) return;
    const QString text = errorText(db.lastError());
    // The text already has its Oracle code here. Only QODBC needs the second look, because only it
    // goes through a driver manager that can refuse on its own.
    if (m_driver == u"QODBC") throw DbError(odbcLogonFailure(text, qEnvironmentVariable("ATRIO_ODBC_DRIVER")));
    throw DbError(text);
}

QString odbcLogonFailure(const QString &message, const QString &odbcDriver)
{
    // The driver manager's own refusals (SQLSTATE IM002, or a library it
    // could not load) are mistakes of this machine, not of the server.
    static const QStringList local = {QStringLiteral("IM002"), QStringLiteral("Data source name not found"),
                                      QStringLiteral("Can't open lib"), QStringLiteral("IM003")};
    // The marks are searched anywhere in the text, as other prefixes may come before them. The
    // original message is kept at the end of the new one, and a message without a mark is returned
    // unchanged.
    for (const QString &m : local) {
        if (!message.contains(m, Qt::CaseInsensitive)) continue;
        return QStringLiteral("O driver ODBC \"%1\" (variável ATRIO_ODBC_DRIVER) não está registrado nesta máquina ou "
                              "não pôde ser carregado: %2")
            .arg(odbcDriver.trimmed(), message);
    }
    return message;
}

// A native code of 3113 with a text that lacks it becomes "ORA-03113: ...", which lets
// lostConnectionCode() recognise a cut link that the driver reported only by number.
QString OracleEngine::errorText(const QSqlError &e) const
{
    return withNativeCode(databaseText(e), e.nativeErrorCode());
}

QString qociConnectOptions()
{
    return QStringLiteral("OCI_ATTR_PREFETCH_ROWS=%1;OCI_ATTR_PREFETCH_MEMORY=0").arg(kPrefetchRows);
}

// A NULL is sent as a null QVariant that still has a type, since the driver binds by type. Dates
// use QDateTime, the type naive date-times have when they are not NULL. A parameter of unknown
// type goes as text, which also makes parameterMarker() wrap it in TO_CHAR.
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
    // Only the missing client library depends on the driver; the advice on the loader path and
    // libaio is common to both.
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

QStringList OracleEngine::clientLibraries() const
{
    // A library that is not found still gets its line, with a placeholder for the path, so the
    // list has one line under QODBC and two under QOCI.
    QStringList found;
    const QStringList names = m_driver == u"QODBC" ? QStringList{QStringLiteral("libodbc")}
                                                   : QStringList{QStringLiteral("libclntsh"), QStringLiteral("libaio")};
    for (const QString &name : names) {
        const QString path = loadedLibrary(name);
        found << QStringLiteral("%1 (%2)").arg(name, path.isEmpty() ? QStringLiteral("arquivo não identificado") : path);
    }
    return found;
}

// A connection text is settled first, as it needs no file. Otherwise the folders are tried in
// order and the first file that defines the name ends the search.
TargetCheck OracleEngine::checkTarget(const QString &target) const
{
    TargetCheck c;
    const QString name = target.trimmed();
    if (isEasyConnect(name)) {
        c.found = true;
        c.text = name.startsWith(u'(') ? QStringLiteral("descritor de conexão completo; não usa tnsnames.ora")
                                       : QStringLiteral("%1 é um texto Easy Connect; não usa tnsnames.ora").arg(name);
        return c;
    }
    const QString easyConnect = QStringLiteral(
        "ou informe no nome do servidor um texto Easy Connect (servidor:1521/SERVIÇO), que dispensa o tnsnames.ora");
    // The folder beside the client library is known only once libclntsh is loaded in this process;
    // until then the environment variables alone supply folders.
    const QStringList folders = tnsnamesFolders(loadedLibrary(QStringLiteral("libclntsh")));
    QStringList read;
    for (const QString &folder : folders) {
        const QString path = folder + QStringLiteral("/tnsnames.ora");
        QFile f(path);
        // A file that is missing and one that cannot be read are passed over alike. Only files
        // actually opened enter the list, which later decides between "no file found" and "entry
        // not defined".
        if (!f.open(QIODevice::ReadOnly)) continue;
        read << path;
        if (entriesHold(tnsnamesEntries(QString::fromUtf8(f.readAll())), name)) {
            c.found = true;
            c.text = QStringLiteral("%1 definido em %2").arg(name, path);
            return c;
        }
    }
    // LDAP or another naming method of sqlnet.ora may still resolve it.
    c.stopsLogon = false;
    if (read.isEmpty()) {
        c.text = QStringLiteral("nenhum tnsnames.ora encontrado para o nome %1%2")
                     .arg(name, folders.isEmpty() ? QString()
                                                  : QStringLiteral(" (procurado em %1)").arg(folders.join(QStringLiteral(", "))));
        c.whatToDo = QStringLiteral("Ponha o tnsnames.ora com a entrada %1 na pasta network/admin do Instant Client, "
                                    "ou defina TNS_ADMIN com a pasta que o contém, %2.")
                         .arg(name, easyConnect);
    } else {
        c.text = QStringLiteral("%1 não está definido em %2").arg(name, read.join(QStringLiteral(", ")));
        c.whatToDo = QStringLiteral("Acrescente ao tnsnames.ora a entrada %1 = (DESCRIPTION = (ADDRESS = (PROTOCOL = "
                                    "TCP)(HOST = servidor)(PORT = 1521))(CONNECT_DATA = (SERVICE_NAME = serviço))), %2.")
                         .arg(name, easyConnect);
    }
    return c;
}

// The test is on the type and not the content, so a null text from bindValue() gets TO_CHAR too.
// The marker becomes part of the statement text, so a parameter that changes from number to text
// changes that text.
QString OracleEngine::parameterMarker(const QVariant &value) const
{
    // Qt's Oracle and ODBC drivers bind a text as national characters;
    // compared with a VARCHAR2 column, Oracle would convert the column, and
    // its index would go unused. TO_CHAR converts the parameter instead.
    return value.typeId() == QMetaType::QString ? QStringLiteral("TO_CHAR(?)") : QStringLiteral("?");
}

// Both drivers fill the same QSqlField members with different meanings, so the translator must
// match the driver in use.
SourceType OracleEngine::columnType(const QSqlQuery &q, int column, const QString &) const
{
    const QSqlField f = q.record().field(column);
    return m_driver == u"QODBC" ? qodbcSourceType(f) : qociSourceType(f);
}

// This is the driver's own figure: for a NUMBER under QOCI it is the precision, not a width in
// characters.
int OracleEngine::columnSize(const QSqlQuery &q, int column) const
{
    return q.record().field(column).length();
}

} // namespace data
