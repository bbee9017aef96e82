#include "client_dataset.h"

#include "db_error.h"

namespace data {

Query &ClientDataSet::sourceQuery() const
{
    if (!m_provider || !m_provider->dataSet())
        throw DbError(QStringLiteral("%1: provedor de dados ausente").arg(objectName()));
    return *m_provider->dataSet();
}

void ClientDataSet::doOpen()
{
    Query &q = sourceQuery();
    if (!m_commandText.isEmpty()) {
        if (!m_provider->allowCommandText())
            throw DbError(QStringLiteral("%1: o provedor não aceita texto de comando").arg(objectName()));
        q.setSqlText(m_commandText);
    }
    q.close();
    q.setPacketRecords(m_packetRecords);
    q.open();
    setFieldDefs(q.fieldDefs());
    moveRowsFrom(q);
    if (!q.canFetchMore()) q.unprepare();
}

// The rows live here; the query's server statement (a cursor of the session on
// Oracle, freed by Qt's driver only with the statement) is kept only while rows
// remain to be fetched, so data sets that stay around hold no cursors.
void ClientDataSet::doClose()
{
    if (m_provider && m_provider->dataSet()) m_provider->dataSet()->unprepare();
}

bool ClientDataSet::canFetchMore() const
{
    return active() && m_provider && m_provider->dataSet() && m_provider->dataSet()->canFetchMore();
}

void ClientDataSet::fetchMore()
{
    if (!canFetchMore()) return;
    Query &q = *m_provider->dataSet();
    q.fetchMore();
    moveRowsFrom(q);
    if (!q.canFetchMore()) q.unprepare();
}

} // namespace data
