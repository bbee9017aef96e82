#pragma once
// Qt item model over a data set, for grids: one row per visible row of the data
// set, one column per visible field, captions from the fields' display names.
// Rows that a paged source has not fetched yet arrive through fetchMore().

#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace data {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *ds = nullptr, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds; }
    void setDataSet(DataSet *ds);
    // Field index of a model column (hidden fields have no column).
    int fieldIndex(int column) const;
    void refreshColumns();  // after field visibility or captions changed

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the field's display text; EditRole: the raw value (for sorting).
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rebuildColumns();
    QPointer<DataSet> m_ds;
    QVector<int> m_columns;
};

} // namespace data
