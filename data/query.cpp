#include "query.h"

#include "db_error.h"
#include "embedded_db/embedded_server.h"
#include "sql_lexer.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace data {

namespace {

// Value bound for a parameter on the embedded engine: dates in the canonical
// text, the empty string as NULL (Oracle does not tell them apart).
QVariant embeddedBindValue(const Param &p)
{
    if (p.isNull()) return QVariant();
    const QVariant &v = p.value();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return embedded_db::dateToText(v.toDateTime());
    case QMetaType::QDate: return embedded_db::dateToText(naiveDateTime(v.toDate()));
    case QMetaType::QString: return v.toString().isEmpty() ? QVariant() : v;
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: break;
    }
    if (p.dataType() == ftFloat && v.canConvert<double>()) return v.toDouble();
    return v;
}

QVariant oracleBindValue(const Param &p)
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

SourceType oracleSourceType(const QSqlField &f)
{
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

// Type of an expression column that neither the driver nor the statement text
// could tell, from the first value that is not NULL.
FieldType inferFromValue(const QVector<QVector<QVariant>> &rows, int column)
{
    static const QRegularExpression dateText(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    for (const auto &row : rows) {
        const QVariant &v = row[column];
        if (!v.isValid() || v.isNull()) continue;
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
            return ftFloat;
        case QMetaType::QByteArray:
            return ftBlob;
        case QMetaType::QDateTime: case QMetaType::QDate:
            return ftTimeStamp;
        default:
            return dateText.match(v.toString()).hasMatch() ? ftTimeStamp : ftString;
        }
    }
    return ftString;
}

// The database's message for a failed statement; the embedded engine's SQLite
// messages become the Oracle-like ones its users see on Oracle.
QString errorText(const QSqlError &e, const Connection *c)
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return c && c->engine() == Connection::Engine::Embedded ? embedded_db::oracleErrorText(text) : text;
}

} // namespace

Query::Query(Connection *connection, QObject *parent) : DataSet(parent)
{
    setConnection(connection);
}

Query::~Query()
{
    releaseStatement();
}

void Query::setConnection(Connection *c)
{
    if (m_connection == c) return;
    if (m_connection) disconnect(m_connection, nullptr, this, nullptr);
    releaseStatement();
    m_connection = c;
    if (c) connect(c, &Connection::beforeDisconnect, this, [this] {
        close();
        releaseStatement();
    });
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    rebuildParams();
}

void Query::setSqlText(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    setSql(text.isEmpty() ? QStringList() : text.split(lineEnd));
}

void Query::addSql(const QString &line)
{
    close();
    m_sql << line;
    rebuildParams();
}

void Query::clearSql()
{
    setSql({});
}

void Query::rebuildParams()
{
    Params fresh;
    for (const QString &name : sqltext::parameterNames(sqlText())) {
        if (const Param *old = m_params.findParam(name)) {
            Param &p = fresh.add(name, old->dataType());
            if (old->isBound()) p.setValue(old->value());
            if (old->isBound() && old->isNull()) p.clear(old->dataType());
        } else {
            fresh.add(name);
        }
    }
    m_params = fresh;
}

void Query::releaseStatement()
{
    m_stmt.reset();
    m_preparedText.clear();
    m_moreRows = false;
}

void Query::execute(bool expectRows)
{
    if (!m_connection || !m_connection->connected())
        throw DbError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    const bool embedded = m_connection->engine() == Connection::Engine::Embedded;
    const QString text = sqlText();
    const sqltext::PositionalSql pos = sqltext::toPositional(m_connection->nativeSql(text));

    if (!m_stmt || m_preparedText != pos.text) {
        m_stmt = std::make_unique<QSqlQuery>(m_connection->sqlDatabase());
        m_stmt->setForwardOnly(true);
        m_preparedText.clear();
        if (!m_stmt->prepare(pos.text)) {
            const QSqlError e = m_stmt->lastError();
            m_stmt.reset();
            throw DbError(errorText(e, m_connection));
        }
        m_preparedText = pos.text;
    }
    for (int i = 0; i < pos.names.size(); ++i) {
        const Param *p = m_params.findParam(pos.names[i]);
        const Param none(pos.names[i]);
        const Param &param = p ? *p : none;
        m_stmt->bindValue(i, embedded ? embeddedBindValue(param) : oracleBindValue(param));
    }
    if (!m_stmt->exec()) {
        const QSqlError e = m_stmt->lastError();
        m_stmt->finish();
        throw DbError(errorText(e, m_connection));
    }
    m_rowsAffected = expectRows ? 0 : m_stmt->numRowsAffected();

    if (!expectRows) {
        m_stmt->finish();
        return;
    }

    const QSqlRecord rec = m_stmt->record();
    sqlite3_stmt *handle = nullptr;
    if (embedded) {
        const QVariant h = m_stmt->result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            handle = *static_cast<sqlite3_stmt *const *>(h.constData());
    }
    QVector<FieldDef> defs;
    for (int i = 0; i < rec.count(); ++i) {
        FieldDef d;
        d.name = rec.fieldName(i);
        SourceType src = embedded ? embedded_db::columnSourceType(handle, i, text) : oracleSourceType(rec.field(i));
        d.type = src.kind == SourceKind::Unknown ? ftUnknown : mapFieldType(src, m_connection->mappingRules());
        d.precision = src.precision;
        d.scale = src.scale;
        if (!embedded) d.size = rec.field(i).length();
        defs << d;
    }

    // First packet raw, so that columns of unknown type can be typed from their values.
    QVector<QVector<QVariant>> raw;
    const int cols = int(defs.size());
    m_moreRows = true;
    while (m_packetRecords < 0 || raw.size() < m_packetRecords) {
        if (!m_stmt->next()) {
            m_moreRows = false;
            break;
        }
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c) row[c] = m_stmt->value(c);
        raw.push_back(std::move(row));
    }
    if (m_stmt->lastError().isValid()) {
        const QSqlError e = m_stmt->lastError();
        m_stmt->finish();
        m_moreRows = false;
        throw DbError(errorText(e, m_connection));
    }
    for (int c = 0; c < cols; ++c)
        if (defs[c].type == ftUnknown) defs[c].type = inferFromValue(raw, c);
    setFieldDefs(defs);
    for (auto &row : raw) appendRow(std::move(row));
    if (!m_moreRows) m_stmt->finish();
}

void Query::fetchRows(int max)
{
    const int firstRaw = rawRowCount();
    const int cols = fieldCount();
    int n = 0;
    while (max < 0 || n < max) {
        if (!m_stmt->next()) {
            m_moreRows = false;
            break;
        }
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c) row[c] = m_stmt->value(c);
        appendRow(std::move(row));
        ++n;
    }
    if (m_stmt->lastError().isValid()) {
        const QSqlError e = m_stmt->lastError();
        m_stmt->finish();
        m_moreRows = false;
        throw DbError(errorText(e, m_connection));
    }
    if (!m_moreRows) m_stmt->finish();
    rowsAppendedFromSource(firstRaw);
}

void Query::doOpen()
{
    execute(true);
}

void Query::doClose()
{
    if (m_stmt && m_moreRows) m_stmt->finish();
    m_moreRows = false;
}

void Query::execSql()
{
    close();
    execute(false);
}

bool Query::canFetchMore() const
{
    return active() && m_moreRows && m_stmt;
}

void Query::fetchMore()
{
    if (!canFetchMore()) return;
    fetchRows(m_packetRecords < 0 ? -1 : m_packetRecords);
}

} // namespace data
