/*
 * Implements the grid of the lookup dialog as a chain: the data set, its table model, a sorting
 * and filtering proxy, and the view. A title click turns the keys held at the mouse press into a
 * new list of sort keys, hands it to the proxy and emits sortingChanged; the title's context menu
 * sets one exact value per column. The view and the data set keep their current rows in step, and
 * a flag stops one update from setting off the other. attach has to come first: until then the
 * title handlers return at once, since there is no proxy to work on.
 */
#include "lookup_grid.h"

#include "framework/ui_services.h"

#include <QDateTime>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSet>

namespace components {

namespace {

// Keeps the title context menu short on large results.
constexpr int kMaxFilterValues = 200;

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// NULL first; numbers by value, dates in time order, texts as the user's language sorts them.
int compareCells(const QVariant &a, const QVariant &b)
{
    // An invalid variant counts as NULL too. Two NULLs are equal, so the next sort key decides
    // between their rows.
    const bool nullA = !a.isValid() || a.isNull(), nullB = !b.isValid() || b.isNull();
    if (nullA || nullB) return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Pairs of different kinds, such as a number and a text, also end up here and are compared by
    // their text form.
    return QString::localeAwareCompare(a.toString(), b.toString());
}

} // namespace

// ---------------------------------------------------------------- LookupGridModel

LookupGridModel::LookupGridModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Rows that arrive or change later are sorted and filtered again without a call from here.
    setDynamicSortFilter(true);
}

void LookupGridModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    // The guard keeps the last section from being -1 while there are no columns.
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void LookupGridModel::setSortInMemory(bool on)
{
    m_sortInMemory = on;
    applySort();
}

void LookupGridModel::setSortKeys(const SortKeys &keys)
{
    m_keys = keys;
    applySort();
}

void LookupGridModel::applySort()
{
    if (m_sortInMemory && !m_keys.isEmpty()) {
        // Column -1 puts the rows back in source order. Column 0 afterwards is only a trigger:
        // lessThan ignores the column it is asked about and reads m_keys. The order stays
        // ascending because lessThan applies each key's own direction, and a descending sort here
        // would reverse them all.
        sort(-1);  // sort() does nothing when asked for the same column again
        sort(0, Qt::AscendingOrder);
    } else {
        sort(-1);
    }
}

void LookupGridModel::setColumnFilter(int column, const QVariant &text)
{
    // A valid but empty text is a real filter that keeps the rows with a blank cell; only an
    // invalid variant lifts the filter.
    if (text.isValid()) m_filters.insert(column, text);
    else m_filters.remove(column);
    invalidateFilter();
}

void LookupGridModel::setShowNothing(bool on)
{
    if (on == m_showNothing) return;
    m_showNothing = on;
    invalidateFilter();
}

void LookupGridModel::clearColumnFilters()
{
    m_filters.clear();
    invalidateFilter();
}

QVariant LookupGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

void LookupGridModel::fetchMore(const QModelIndex &parent)
{
    framework::runHandler([&] { QSortFilterProxyModel::fetchMore(parent); });
}

bool LookupGridModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *src = sourceModel();
    // The first key whose cells differ decides. With keys (2, ascending) and (0, descending), two
    // rows equal in column 2 and holding 5 and 9 in column 0 give c = -1, so the row with 5 is not
    // less and the 9 comes first. In a descending key NULLs therefore come last.
    for (const auto &[column, order] : m_keys) {
        const int c = compareCells(src->index(left.row(), column).data(Qt::EditRole),
                                   src->index(right.row(), column).data(Qt::EditRole));
        if (c != 0) return order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    // Rows equal in every key keep their source order, which makes the result repeatable.
    return left.row() < right.row();
}

bool LookupGridModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_showNothing) return false;
    // The filters are joined by AND. They compare the display text, as the menu lists it, while
    // sorting reads the edit values.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QModelIndex cell = sourceModel()->index(sourceRow, it.key(), sourceParent);
        if (cell.data(Qt::DisplayRole).toString() != it.value().toString()) return false;
    }
    return true;
}

// ---------------------------------------------------------------- LookupGridView

LookupGridView::LookupGridView(QWidget *parent) : QTableView(parent), m_source(new data::DataSetModel(nullptr, this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Mouse events go to the header's viewport, not to the header itself, so the filter that notes
    // the modifier keys has to sit there.
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &LookupGridView::titleClicked);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, &LookupGridView::showFilterMenu);
}

void LookupGridView::attach(data::DataSet *dataSet, LookupGridModel *model)
{
    m_dataSet = dataSet;
    m_proxy = model;
    m_source->setDataSet(dataSet);
    model->setSourceModel(m_source);
    setModel(model);
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one. Proxy rows are mapped back to source rows before the
    // data set is moved, because sorting and filtering change their positions.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_following || !current.isValid() || !m_dataSet) return;
        const int row = m_proxy->mapToSource(current).row();
        if (row >= 0 && m_dataSet->recNo() != row) framework::runHandler([&] { m_dataSet->setRecNo(row); });
    });
    connect(dataSet, &data::DataSet::currentChanged, this, &LookupGridView::followDataSet);
    connect(model, &QAbstractItemModel::modelReset, this, &LookupGridView::followDataSet);
    connect(model, &QAbstractItemModel::layoutChanged, this, &LookupGridView::followDataSet);
}

void LookupGridView::followDataSet()
{
    if (!m_dataSet || !m_proxy) return;
    const int row = m_dataSet->recNo();
    // The data set may have no current row, or one the model does not show yet.
    if (row < 0 || row >= m_source->rowCount()) return;
    const QModelIndex want = m_proxy->mapFromSource(m_source->index(row, 0));
    // A row that is filtered out maps to an invalid index, and the view then keeps its own current
    // row.
    if (!want.isValid() || currentIndex().row() == want.row()) return;
    // While the flag is set, the currentRowChanged handler does not write the row back to the data
    // set.
    m_following = true;
    setCurrentIndex(want);
    m_following = false;
}

void LookupGridView::fitColumns()
{
    if (!m_proxy || m_proxy->columnCount() == 0) return;
    QHeaderView *header = horizontalHeader();
    // Every title gets the room of the sort arrow, so that sorting by any
    // column later clips no title.
    const bool arrow = header->isSortIndicatorShown();
    header->setSortIndicatorShown(true);
    header->resizeSections(QHeaderView::ResizeToContents);
    header->setSortIndicatorShown(arrow);
    // the description: the text column whose contents are widest
    int description = -1;
    int widest = -1;
    int total = 0;
    for (int c = 0; c < m_proxy->columnCount(); ++c) {
        if (header->isSectionHidden(c)) continue;
        total += header->sectionSize(c);
        const int f = m_source->fieldIndex(c);
        // A column without a known field counts as text, so it can still be chosen to take the
        // spare room.
        const data::Field *field = m_dataSet && f >= 0 && f < m_dataSet->fieldCount() ? m_dataSet->field(f) : nullptr;
        const bool text = !field || field->dataType() == data::ftString;
        if (text && header->sectionSize(c) > widest) {
            widest = header->sectionSize(c);
            description = c;
        }
    }
    const int room = viewport()->width();
    // With columns of 60, 200 and 100 in a viewport of 500, the total is 360 and the 200 column
    // grows to 200 + 500 - 360 = 340. When the columns already need more than the viewport, none
    // is shrunk.
    if (description >= 0 && total < room)
        header->resizeSection(description, header->sectionSize(description) + room - total);
}

void LookupGridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // Every resize fits the columns afresh, so a width dragged by hand lasts only until then.
    fitColumns();
}

SortKeys LookupGridView::sortAfterClick(const SortKeys &keys, int column, Qt::KeyboardModifiers modifiers)
{
    const auto flip = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    SortKeys out = keys;
    const auto at = std::find_if(out.begin(), out.end(), [&](const auto &k) { return k.first == column; });
    // Ctrl is tested first, so Ctrl+Shift removes the column as well. Removing the last key leaves
    // an empty list, which means no sort.
    if (modifiers & Qt::ControlModifier) {
        if (at != out.end()) out.erase(at);
    } else if (modifiers & Qt::ShiftModifier) {
        if (at != out.end()) at->second = flip(at->second);
        else out.append({column, Qt::AscendingOrder});
    } else if (out.size() == 1 && at != out.end()) {
        at->second = flip(at->second);
    } else {
        out = {{column, Qt::AscendingOrder}};
    }
    return out;
}

bool LookupGridView::eventFilter(QObject *watched, QEvent *event)
{
    // The sectionClicked signal carries no modifier keys, so they are noted at the press. The
    // event still goes on to the header, which needs it to detect the click.
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    return QTableView::eventFilter(watched, event);
}

void LookupGridView::titleClicked(int column)
{
    if (!m_proxy) return;
    // With the in-memory sort off, the new keys move no rows by themselves; sortingChanged then
    // tells listeners that the order has to come from elsewhere.
    m_proxy->setSortKeys(sortAfterClick(m_proxy->sortKeys(), column, m_pressModifiers));
    m_pressModifiers = Qt::NoModifier;
    showSortIndicator();
    emit sortingChanged();
}

void LookupGridView::showSortIndicator()
{
    const SortKeys &keys = m_proxy->sortKeys();
    horizontalHeader()->setSortIndicatorShown(!keys.isEmpty());
    // The header has a single arrow, so it shows the first key only.
    if (!keys.isEmpty()) horizontalHeader()->setSortIndicator(keys.first().first, keys.first().second);
}

void LookupGridView::showFilterMenu(const QPoint &pos)
{
    const int column = horizontalHeader()->logicalIndexAt(pos);
    if (!m_filtersEnabled || !m_proxy || column < 0) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ColumnFilterMenu"));
    QAction *all = menu.addAction(QStringLiteral("(Todos)"));
    all->setCheckable(true);
    all->setChecked(!m_proxy->columnFilter(column).isValid());
    QStringList values;
    QSet<QString> seen;
    // The values come from the source model, so those hidden by the current filters are offered
    // too. The limit counts distinct values, not rows: 1000 rows with 3 different texts are
    // scanned to the end.
    for (int r = 0; r < m_source->rowCount() && values.size() < kMaxFilterValues; ++r) {
        const QString text = m_source->index(r, column).data(Qt::DisplayRole).toString();
        if (!seen.contains(text)) {
            seen.insert(text);
            values << text;
        }
    }
    values.sort(Qt::CaseInsensitive);
    for (const QString &v : values) {
        QAction *a = menu.addAction(v.isEmpty() ? QStringLiteral("(Vazios)") : v);
        // The data keeps the cell's own text, since the caption of a blank value differs from it.
        a->setData(v);
        a->setCheckable(true);
        // The validity test matters for the blank entry: without a filter, columnFilter also turns
        // into an empty text and would tick it.
        a->setChecked(m_proxy->columnFilter(column).toString() == v && m_proxy->columnFilter(column).isValid());
    }
    QAction *chosen = menu.exec(horizontalHeader()->viewport()->mapToGlobal(pos));
    if (!chosen) return;
    m_proxy->setColumnFilter(column, chosen == all ? QVariant() : chosen->data());
}

} // namespace components
