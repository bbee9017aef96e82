#pragma once
// The chain behind a report or a grid: a provider over a query and a client
// data set that, when opened, opens the query through the provider and holds
// its rows in memory (all of them, or packets as they are asked for); a data
// source points data-bound controls at a data set.

#include "dataset.h"
#include "query.h"

#include <QObject>
#include <QPointer>

namespace data {

class DataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit DataSetProvider(QObject *parent = nullptr) : QObject(parent) {}
    Query *dataSet() const { return m_query; }
    void setDataSet(Query *q) { m_query = q; }
    // The client data set may replace the statement text (its command text).
    bool allowCommandText() const { return m_allowCommandText; }
    void setAllowCommandText(bool on) { m_allowCommandText = on; }

private:
    QPointer<Query> m_query;
    bool m_allowCommandText = false;
};

class ClientDataSet : public DataSet {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr) : DataSet(parent) {}

    DataSetProvider *provider() const { return m_provider; }
    void setProvider(DataSetProvider *p) { m_provider = p; }
    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &t) { m_commandText = t; }
    int packetRecords() const { return m_packetRecords; }
    void setPacketRecords(int n) { m_packetRecords = n; }

    bool canFetchMore() const override;
    void fetchMore() override;

protected:
    void doOpen() override;
    void doClose() override;

private:
    Query &sourceQuery() const;
    QPointer<DataSetProvider> m_provider;
    QString m_commandText;
    int m_packetRecords = -1;
};

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr) : QObject(parent) {}
    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *ds) { m_dataSet = ds; emit dataSetChanged(); }
    DataSet::State state() const { return m_dataSet ? m_dataSet->state() : DataSet::State::Inactive; }
    void edit() { if (m_dataSet) m_dataSet->edit(); }

signals:
    void dataSetChanged();

private:
    QPointer<DataSet> m_dataSet;
};

} // namespace data
