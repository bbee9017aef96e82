/*
 * Turns the signals of a data set into the resets, insertions and change notices that Qt views
 * expect. m_columns maps each model column to a field index, leaving out hidden fields, and is
 * rebuilt inside a reset so views do not see it half changed. Cell values are read from the data
 * set on demand; nothing is copied here.
 */
#include "dataset_model.h"

namespace data {

DataSetModel::DataSetModel(DataSet *ds, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(ds);
}

void DataSetModel::setDataSet(DataSet *ds)
{
    beginResetModel();
    // Without this the previous data set would go on resetting the model.
    if (m_ds) disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    rebuildColumns();
    if (ds) {
        connect(ds, &DataSet::rowsReset, this, [this] {
            beginResetModel();
            rebuildColumns();
            endResetModel();
        });
        connect(ds, &DataSet::afterOpen, this, [this] {
            beginResetModel();
            rebuildColumns();
            endResetModel();
        });
        // Paired with rowsAppended: the data set adds to its view between the two signals, as
        // beginInsertRows() and endInsertRows() require.
        connect(ds, &DataSet::rowsAboutToBeAppended, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(ds, &DataSet::rowsAppended, this, [this] { endInsertRows(); });
        connect(ds, &DataSet::valueChanged, this, [this](int row, int column) {
            // The signal carries a field index. With fields 0 to 2 and field 1 hidden, m_columns
            // is {0, 2}, so field 2 is column 1; a hidden field gives -1 and is skipped.
            const int col = int(m_columns.indexOf(column));
            if (col >= 0) emit dataChanged(index(row, col), index(row, col));
        });
        connect(ds, &QObject::destroyed, this, [this] {
            beginResetModel();
            // headerData() uses m_ds without a check whenever a column exists, so no column may
            // outlive the data set.
            m_columns.clear();
            endResetModel();
        });
    }
    endResetModel();
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_ds || !m_ds->active()) return;
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i)->visible()) m_columns << i;
}

// Changing a field's visibility or label sends no signal, so the caller must ask for this.
void DataSetModel::refreshColumns()
{
    beginResetModel();
    rebuildColumns();
    endResetModel();
}

int DataSetModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent counts zero.
    if (parent.isValid() || !m_ds || !m_ds->active()) return 0;
    return m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds) return {};
    const int f = fieldIndex(index.column());
    if (f < 0) return {};
    // Reads the stored row, so a grid shows the old value until post().
    const QVariant v = m_ds->value(index.row(), f);
    switch (role) {
    case Qt::DisplayRole: return valueToDisplayText(v, m_ds->field(f)->dataType());
    case Qt::EditRole: return v;
    case Qt::TextAlignmentRole:
        return isNumericType(m_ds->field(f)->dataType()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    const int f = fieldIndex(section);
    return f >= 0 ? QVariant(m_ds->field(f)->displayName()) : QVariant();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    // Needs no insertion calls of its own: they follow from the data set's append signals.
    if (!parent.isValid() && m_ds) m_ds->fetchMore();
}

} // namespace data
