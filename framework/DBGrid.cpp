/*
 * Keeps the view's current cell and the data set's current record in step, in both directions. A
 * move in the grid sets the record number, and a move in the data set or a model reset comes back
 * through followDataSet. Each side compares before it writes, which stops the two from triggering
 * each other endlessly.
 */
#include "DBGrid.h"

#include <QHeaderView>

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), m_model(new data::DataSetModel(nullptr, this))
{
    m_model->setObjectName(QStringLiteral("GridModel"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!current.isValid()) return;
        m_selectedIndex = current.column();
        data::DataSet *ds = m_model->dataSet();
        if (ds && ds->recNo() != current.row()) ds->setRecNo(current.row());
    });
    // Connected after setModel(), so the view's own reset, which drops the current cell, runs
    // first and followDataSet can then restore it.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::followDataSet);
}

void TDBGrid::setDataSource(data::DataSource *source)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) connect(m_source, &data::DataSource::dataSetChanged, this, &TDBGrid::attach);
    attach();
}

void TDBGrid::attach()
{
    // Without this the previous data set would go on moving the grid.
    disconnect(m_currentConnection);
    data::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    m_model->setDataSet(ds);
    if (ds) m_currentConnection = connect(ds, &data::DataSet::currentChanged, this, &TDBGrid::followDataSet);
    followDataSet();
}

void TDBGrid::followDataSet()
{
    data::DataSet *ds = m_model->dataSet();
    if (!ds || ds->recNo() < 0 || ds->recNo() >= m_model->rowCount()) return;
    // The remembered column may no longer exist: column 5 in a grid now three columns wide becomes
    // 2.
    const int column = std::clamp(m_selectedIndex, 0, std::max(0, columnCount() - 1));
    const QModelIndex want = m_model->index(ds->recNo(), column);
    if (currentIndex() != want) setCurrentIndex(want);
}

int TDBGrid::columnCount() const { return m_model->columnCount(); }

void TDBGrid::setSelectedIndex(int column)
{
    m_selectedIndex = column;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < m_model->rowCount() && column >= 0 && column < columnCount())
        setCurrentIndex(m_model->index(row, column));
}
