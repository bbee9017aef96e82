#pragma once
// Data set: all rows of an opened statement kept in order (a window of them in
// memory, the rest in a temporary file: see RowStore), with fields by name or
// position, a current row, a filter, an ordering index and locate-nearest.
// Query and ClientDataSet derive from it; closing discards the rows.

#include "field_types.h"
#include "row_store.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace data {

class DataSet;

struct FieldDef {
    QString name;
    FieldType type = ftUnknown;
    int size = 0;       // characters of a text column
    int precision = 0;  // digits of a number column
    int scale = 0;
};

class Field {
public:
    Field(DataSet *owner, int index, const FieldDef &def);

    DataSet *dataSet() const { return m_owner; }
    int index() const { return m_index; }
    const QString &fieldName() const { return m_def.name; }
    QString displayName() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString &l) { m_displayLabel = l; }
    FieldType dataType() const { return m_def.type; }
    const FieldDef &def() const { return m_def; }
    int size() const { return m_def.size; }

    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags f) { m_flags = f; }
    bool required() const { return m_required; }
    void setRequired(bool r) { m_required = r; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    // Value of the current row; an invalid QVariant is NULL.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;    // NULL reads as an empty text
    double asFloat() const;      // NULL reads as 0
    qint64 asInteger() const;    // NULL reads as 0; a float is rounded
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // Text as a plain grid shows it: dates in the short date format, numbers
    // with the module's decimal separator.
    QString displayText() const;
    // Writes the current row; the data set must be in edit or insert state.
    void setValue(const QVariant &v);

private:
    DataSet *m_owner;
    int m_index;
    FieldDef m_def;
    QString m_displayLabel;
    ProviderFlags m_flags = ProviderFlags(pfInUpdate) | pfInWhere;
    bool m_required = false;
    bool m_visible = true;
};

// Converts a raw value of a column to the representation of its field type
// (qint32/qint64 for integers, double for floats, naive QDateTime for dates).
QVariant coerceToFieldType(const QVariant &raw, FieldType type);
QString valueToDisplayText(const QVariant &v, FieldType type);

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    struct FilterExpr;  // a parsed filter text

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Runs at the start of every open(), before the rows are read; an exception
    // it raises ends the open and reaches the caller (signals cannot carry one).
    std::function<void(DataSet &)> beforeOpenHandler;

    // --- state
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void open();
    void close();
    void setActive(bool a) { a ? open() : close(); }

    // --- structure
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int i) const;
    Field *findField(const QString &name) const;   // case-insensitive; nullptr when absent
    Field *fieldByName(const QString &name) const; // throws DbError when absent
    QStringList fieldNames() const;

    // --- rows (the visible rows: filtered and in index order)
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_cursor; }  // 0-based; -1 when there is no row
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void setRecNo(int row);
    QVariant value(int row, int column) const;
    QVariant currentValue(int column) const;

    // --- filter: "FIELD op value" with op one of = <> < <= > >= LIKE; the value a
    // 'text' literal (quotes doubled inside) or a number. LIKE takes % and _.
    void setFilterText(const QString &text);  // parsed when the filter is switched on
    QString filterText() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // --- ordering: field names separated by ";", ascending; empty = statement order
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return m_indexFields; }
    // Moves to the first row whose index key is not less than `keys`, or to
    // the last row when every key is less; false only when there is no row.
    bool findNearest(const QVariantList &keys);
    // Moves to the first row whose field equals the value.
    bool locate(const QString &fieldName, const QVariant &value);

    // --- editing of the current row (used by data-bound edits)
    void edit();
    void post();
    void cancel();
    void append();

    // --- loading, for subclasses and tests
    void setFieldDefs(const QVector<FieldDef> &defs);
    QVector<FieldDef> fieldDefs() const;
    void appendRow(QVector<QVariant> row);  // values coerced to the field types
    // Moves the rows of `other` (same structure) to the end of this data set;
    // `other` keeps its state and fields but no rows.
    void moveRowsFrom(DataSet &other);

    // Paged fetching: more rows may follow from the source.
    virtual bool canFetchMore() const { return false; }
    virtual void fetchMore() {}

signals:
    void beforeOpen();
    void afterOpen();
    void afterClose();
    void currentChanged();
    void rowsReset();
    // Around rows added at the end of the view: first and last view rows.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void valueChanged(int row, int column);

protected:
    // Fills fields and rows; called by open() between beforeOpen and afterOpen.
    virtual void doOpen() {}
    virtual void doClose() {}
    void setLoaded();  // subclasses that fill rows outside open()
    int rawRowCount() const { return int(m_rows.size()); }
    void rowsAppendedFromSource(int firstRaw);

private:
    friend class Field;
    void rebuildView();
    bool rowPasses(int raw) const;
    void updateCursor(int row);

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    RowStore m_rows;
    QVector<int> m_view;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterExpr> m_filter;
    QString m_indexFields;
    QVector<QVariant> m_editBuffer;
};

} // namespace data
