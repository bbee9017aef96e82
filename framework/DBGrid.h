#pragma once
// TDBGrid: the standard data grid, a table view over the rows of a data source's
// data set. Framework layer. It keeps the grid's current row and the data set's
// current row together and has a selected column, which the base form's Enter
// key moves.

#include "data/client_dataset.h"
#include "data/dataset_model.h"

#include <QPointer>
#include <QTableView>

class TDBGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE setSelectedIndex)

public:
    explicit TDBGrid(QWidget *parent = nullptr);

    data::DataSource *DataSource() const { return m_source; }
    void setDataSource(data::DataSource *source);
    data::DataSetModel *dataModel() const { return m_model; }

    // Number of columns the grid shows (one per visible field).
    int columnCount() const;
    // Index of the selected column (0-based); it is kept when the grid has no rows.
    int SelectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int column);

private:
    void attach();
    void followDataSet();

    data::DataSetModel *m_model;
    QPointer<data::DataSource> m_source;
    QMetaObject::Connection m_currentConnection;
    int m_selectedIndex = 0;
};
