#pragma once
// The lookup dialog's grid: a table view over a data set with captions of its
// own, a sort over any number of columns (a title click sorts by that column,
// Shift+click adds it to the sort, Ctrl+click takes it out) and, when the rows
// are all in memory, a filter of one value per column chosen from the title's
// context menu. Components layer.

#include "data/dataset_model.h"

#include <QHeaderView>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>

namespace components {

using SortKeys = QList<QPair<int, Qt::SortOrder>>;  // column, direction; first key first

// Sits between the data set's model and the view. With `sortInMemory` off the
// rows stay in the data set's order (the statement orders them).
class LookupGridModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit LookupGridModel(QObject *parent = nullptr);

    // Caption of column k; columns beyond the list keep the field's name.
    void setCaptions(const QStringList &captions);
    const QStringList &captions() const { return m_captions; }

    void setSortInMemory(bool on);
    void setSortKeys(const SortKeys &keys);
    const SortKeys &sortKeys() const { return m_keys; }

    // Shows only the rows whose display text in `column` equals `text`;
    // an invalid QVariant removes the column's filter.
    void setColumnFilter(int column, const QVariant &text);
    QVariant columnFilter(int column) const { return m_filters.value(column); }
    void clearColumnFilters();
    // Shows no row at all (a search text that finds nothing by its kind).
    void setShowNothing(bool on);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The next packet of a paged data set; a database error is shown, not thrown into the view.
    void fetchMore(const QModelIndex &parent) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void applySort();
    QStringList m_captions;
    SortKeys m_keys;
    bool m_sortInMemory = true;
    QMap<int, QVariant> m_filters;
    bool m_showNothing = false;
};

// The grid view: whole rows selected, read-only, title clicks reported with
// the keys held, the current row kept on the data set's current row.
class LookupGridView : public QTableView {
    Q_OBJECT
public:
    explicit LookupGridView(QWidget *parent = nullptr);

    // Shows `dataSet` through `model` (which the view does not own).
    void attach(data::DataSet *dataSet, LookupGridModel *model);
    LookupGridModel *gridModel() const { return m_proxy; }
    data::DataSetModel *dataModel() const { return m_source; }

    // The sort after a title click on `column` with `modifiers`.
    static SortKeys sortAfterClick(const SortKeys &keys, int column, Qt::KeyboardModifiers modifiers);

    // Columns as wide as their contents; the description column (the widest
    // text column) takes the room left in the grid.
    void fitColumns();

    // Whether the title context menu offers the column filters.
    void setColumnFiltersEnabled(bool on) { m_filtersEnabled = on; }
    bool columnFiltersEnabled() const { return m_filtersEnabled; }

signals:
    // The user changed the sort with a title click.
    void sortingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void titleClicked(int column);
    void showFilterMenu(const QPoint &pos);
    void followDataSet();
    void showSortIndicator();

    data::DataSetModel *m_source;
    LookupGridModel *m_proxy = nullptr;
    QPointer<data::DataSet> m_dataSet;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_filtersEnabled = true;
    bool m_following = false;
};

} // namespace components
