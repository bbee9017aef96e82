/*
 * Runs a statement with named parameters on a Connection and feeds its rows to the DataSet in
 * packets. Changing the SQL closes the data set and rebuilds the parameters; execute() then
 * reconnects if the session was lost, run() prepares and binds, resultFields() describes the
 * columns and readFirstPacket() loads the first rows. fetchMore() continues on the same open
 * statement, so m_stmt, m_moreRows and m_decimals must stay in step between packets. Driver errors
 * go through fail(), which marks a lost connection so that the next execution logs on again.
 */
#include "query.h"

#include "db_error.h"
#include "engine.h"
#include "oracle_errors.h"
#include "sql_lexer.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace data {

namespace {

// Type of an expression column that neither the driver nor the statement text
// could tell, from its first value that is not NULL.
FieldType typeOfValue(const QVariant &v)
{
    // Matches a date-time that arrives as text, such as 2024-01-31 10:20:30; a date alone stays
    // text.
    static const QRegularExpression dateText(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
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

// A number as the engine hands it over (SourceType::decimals).
QVariant handedOver(QVariant v, int decimals)
{
    if (decimals == SourceType::kAsGiven || v.typeId() != QMetaType::Double) return v;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return v;
    // With 2 decimals, 0.30000000000000004 is scaled to about 30, rounded to 30 and divided back
    // to 0.3. The bound 9.0e15 lies just under 2^53.
    if (decimals >= 0 && decimals <= 15) {
        // Exact in binary up to 2^53; the division gives the double nearest the decimal.
        const double scale = std::pow(10.0, decimals);
        if (std::fabs(d) * scale < 9.0e15) return std::round(d * scale) / scale;
    }
    // Larger numbers and other decimal counts go through decimal text instead; a negative count
    // keeps 15 significant digits.
    return QString::number(d, decimals >= 0 ? 'f' : 'g', decimals >= 0 ? decimals : 15).toDouble();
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
    // A QSqlQuery belongs to the database it was made on, so it is dropped before the connection
    // changes, and likewise when the connection announces its end.
    releaseStatement();
    m_connection = c;
    if (c) connect(c, &Connection::beforeDisconnect, this, [this] {
        close();
        releaseStatement();
    });
}

void Query::setSql(const QStringList &lines)
{
    // The prepared statement is not dropped here: run() compares texts and prepares again only if
    // the new one differs.
    close();
    m_sql = lines;
    rebuildParams();
}

void Query::setSqlText(const QString &text)
{
    // The two-character break comes first in the pattern, or a Windows line end would count as two
    // breaks and add an empty line.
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

// A parameter whose name is still in the text keeps its type and value across the edit; one that
// is gone is dropped, and a new one starts unbound and untyped.
void Query::rebuildParams()
{
    Params fresh;
    for (const QString &name : data::parameterNames(sqlText())) {
        if (const Param *old = m_params.findParam(name)) {
            Param &p = fresh.add(name, old->dataType());
            if (old->isBound()) p.setValue(old->value());
            // Reduces any form of null to a plain NULL and restores the declared type.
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

void Query::unprepare()
{
    close();
    releaseStatement();
}

// Never returns: it throws in both cases, and callers rely on that to stop.
void Query::fail(const QString &text)
{
    const QString lost = lostConnectionCode(text);
    if (lost.isEmpty()) throw DbError(text);
    // Every statement of the dead session goes with it at the reconnection.
    if (m_connection) m_connection->markLost();
    throw DbError(lostConnectionText(lost));
}

void Query::execute(bool expectRows)
{
    if (m_connection && m_connection->lost()) m_connection->reconnect();
    if (!m_connection || !m_connection->connected())
        throw DbError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    const Engine &engine = m_connection->engine();
    QSqlDatabase db = m_connection->sqlDatabase();
    try {
        engine.beforeStatement(db);
    } catch (const DbError &e) {
        // The engine's preparatory work may be the first to meet a dead session, so its error
        // takes the same path as one of the statement.
        fail(e.message());
    }
    const QString text = sqlText();
    run(engine, db, text);
    // The count is read before finish(), because an inactive QSqlQuery reports -1.
    m_rowsAffected = expectRows ? 0 : m_stmt->numRowsAffected();
    if (!expectRows) {
        m_stmt->finish();
        return;
    }
    readFirstPacket(engine, resultFields(engine, text));
}

void Query::run(const Engine &engine, QSqlDatabase &db, const QString &text)
{
    QVector<QVariant> values;
    // Each call of the lambda appends one value and returns its marker, so values and markers keep
    // the same order. A name without a parameter is bound as NULL.
    const data::PositionalSql pos = data::toPositional(engine.nativeSql(text), [&](const QString &name) {
        const Param *p = m_params.findParam(name);
        values << engine.bindValue(p ? *p : Param(name));
        return engine.parameterMarker(values.last());
    });
    // The statement stays prepared while its text does not change.
    if (!m_stmt || m_preparedText != pos.text) {
        m_stmt = std::make_unique<QSqlQuery>(db);
        // Qt requires this before prepare(). Rows are copied into the data set as they come, so
        // the driver need not keep them for scrolling.
        m_stmt->setForwardOnly(true);
        m_preparedText.clear();
        if (!m_stmt->prepare(pos.text)) {
            // The error is copied first, as reset() destroys the query that holds it.
            const QSqlError e = m_stmt->lastError();
            m_stmt.reset();
            fail(engine.errorText(e));
        }
        m_preparedText = pos.text;
    }
    for (int i = 0; i < values.size(); ++i) m_stmt->bindValue(i, values[i]);
    if (!m_stmt->exec()) {
        const QSqlError e = m_stmt->lastError();
        m_stmt->finish();
        fail(engine.errorText(e));
    }
}

QVector<FieldDef> Query::resultFields(const Engine &engine, const QString &text)
{
    const QSqlRecord rec = m_stmt->record();
    QVector<FieldDef> defs;
    // Holds one entry per column, in column order; both fetch loops index it with the column
    // number.
    m_decimals.clear();
    for (int i = 0; i < rec.count(); ++i) {
        FieldDef d;
        d.name = rec.fieldName(i);
        const SourceType src = engine.columnType(*m_stmt, i, text);
        d.type = src.kind == SourceKind::Unknown ? ftUnknown : mapFieldType(src, m_connection->mappingRules());
        d.precision = src.precision;
        d.scale = src.scale;
        m_decimals << src.decimals;
        d.size = engine.columnSize(*m_stmt, i);
        defs << d;
    }
    return defs;
}

void Query::readFirstPacket(const Engine &engine, QVector<FieldDef> defs)
{
    // Columns of unknown type take the type of their first value that is not
    // NULL in the first packet (text when there is none): rows wait, raw, only
    // until every such column has had one.
    QVector<int> untyped;
    for (int c = 0; c < defs.size(); ++c)
        if (defs[c].type == ftUnknown) untyped << c;
    RowStore waiting;
    // Fixes the types, then releases the waiting rows in the order they were fetched. Emptying
    // `untyped` makes later rows go straight to the data set.
    const auto settleTypes = [&] {
        for (int c : untyped)
            if (defs[c].type == ftUnknown) defs[c].type = ftString;
        untyped.clear();
        setFieldDefs(defs);
        for (int r = 0; r < waiting.size(); ++r) appendRow(waiting.at(r));
        waiting.clear();
    };
    if (untyped.isEmpty()) setFieldDefs(defs);
    const int cols = int(defs.size());
    int fetched = 0;
    m_moreRows = true;
    // A negative packet size reads to the end.
    while (m_packetRecords < 0 || fetched < m_packetRecords) {
        if (!m_stmt->next()) {
            m_moreRows = false;
            break;
        }
        ++fetched;
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c) row[c] = handedOver(m_stmt->value(c), m_decimals[c]);
        if (untyped.isEmpty()) {
            appendRow(std::move(row));
            continue;
        }
        bool allTyped = true;
        for (int c : untyped) {
            const QVariant &v = row[c];
            // If the first values of a column are NULL, NULL and 5, two rows wait and the third
            // makes it ftFloat; then all three are appended.
            if (defs[c].type == ftUnknown && v.isValid() && !v.isNull()) defs[c].type = typeOfValue(v);
            allTyped = allTyped && defs[c].type != ftUnknown;
        }
        waiting.append(std::move(row));
        if (allTyped) settleTypes();
    }
    // next() returns false both at the end and on a failure, so the error must be checked before
    // the result is taken as complete.
    if (m_stmt->lastError().isValid()) {
        const QSqlError e = m_stmt->lastError();
        m_stmt->finish();
        m_moreRows = false;
        fail(engine.errorText(e));
    }
    // Reached when some column had only NULLs or there were no rows; without it the fields would
    // never be defined.
    if (!untyped.isEmpty()) settleTypes();
    if (!m_moreRows) m_stmt->finish();
}

void Query::fetchRows(int max)
{
    // Remembers where the new rows begin, so that the data set can be told which ones were added.
    const int firstRaw = rawRowCount();
    const int cols = fieldCount();
    int n = 0;
    while (max < 0 || n < max) {
        if (!m_stmt->next()) {
            m_moreRows = false;
            break;
        }
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c) row[c] = handedOver(m_stmt->value(c), m_decimals[c]);
        appendRow(std::move(row));
        ++n;
    }
    if (m_stmt->lastError().isValid()) {
        const QSqlError e = m_stmt->lastError();
        m_stmt->finish();
        m_moreRows = false;
        fail(m_connection->engine().errorText(e));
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
    // Without remaining rows the statement was already finished. It stays prepared either way,
    // ready for the next opening.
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
    // Any negative packet size is passed on as -1, meaning no limit.
    fetchRows(m_packetRecords < 0 ? -1 : m_packetRecords);
}

} // namespace data
