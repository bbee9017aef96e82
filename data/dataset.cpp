/*
 * Keeps the rows of a statement in m_rows and shows them through m_view, a list of raw row numbers
 * that a filter thins and an index sorts. A loader fills fields and rows, setLoaded() builds the
 * view, and the cursor methods then move m_cursor, which counts view rows, not raw ones. A Field
 * holds no value of its own: it reads the current row through its owner, and an edit works on
 * m_editBuffer until post() stores it. Values are converted to their column's type on the way in,
 * so sorting, filtering and locating compare like with like.
 */
#include "dataset.h"

#include "db_error.h"
#include "format_settings.h"
#include "sql_lexer.h"

#include <algorithm>
#include <cmath>

namespace data {

// ---------------------------------------------------------------- values

namespace {

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD", read digit by digit: every date of
// every row passes here, and the general parsers cost several times more.
QDateTime parseCanonicalDateTime(const QString &s)
{
    const qsizetype n = s.size();
    // Settles the length first, so the fixed positions read below all exist.
    if (n != 10 && n != 19) return {};
    const auto num = [&](int from, int len, int &out) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (s[4] != u'-' || s[7] != u'-' || !num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d)) return {};
    // A text of 10 characters skips this check and keeps h, mi and se at 0, which is midnight.
    if (n == 19 && (s[10] != u' ' || s[13] != u':' || s[16] != u':' || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, se)))
        return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    // Digits alone do not make a date: 2023-02-30 gets this far and is rejected here.
    if (!date.isValid() || !time.isValid()) return {};
    return naiveDateTime(date, time);
}

} // namespace

// NULL, and a number or date that cannot be converted, both come back as an invalid QVariant;
// nothing is thrown. A value already in the target type returns early, before any parsing.
QVariant coerceToFieldType(const QVariant &raw, FieldType type)
{
    if (!raw.isValid() || raw.isNull()) return QVariant();
    switch (type) {
    case ftShortint:
    case ftSmallint:
    case ftInteger: {
        if (raw.typeId() == QMetaType::Int) return raw;
        bool ok = false;
        const double d = raw.toDouble(&ok);
        // llround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return ok ? QVariant(int(std::llround(d))) : QVariant();
    }
    case ftLargeint: {
        if (raw.typeId() == QMetaType::LongLong) return raw;
        bool ok = false;
        // The integer reading goes first because a double holds whole numbers exactly only up to
        // 2^53: 9007199254740993 would come back as 9007199254740992. Text such as "2.5" fails
        // here and is rounded through the double below.
        const qlonglong v = raw.toLongLong(&ok);
        if (ok) return QVariant(v);
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(qlonglong(std::llround(d))) : QVariant();
    }
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: {
        if (raw.typeId() == QMetaType::Double) return raw;
        bool ok = false;
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ftDate:
    case ftDateTime:
    case ftTimeStamp: {
        if (raw.typeId() == QMetaType::QDateTime) return QVariant(toNaive(raw.toDateTime()));
        if (raw.typeId() == QMetaType::QDate) return QVariant(naiveDateTime(raw.toDate()));
        const QString s = raw.toString();
        // Read as a naive value: a local-time parse would drop the midnight that
        // a daylight-saving change skips (2018-11-04 in Brazil).
        if (const QDateTime fast = parseCanonicalDateTime(s); fast.isValid()) return fast;
        // Takes the ISO forms the fast parser refuses, such as 2018-11-04T10:30:00 with its T at
        // position 10.
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        return dt.isValid() ? QVariant(toNaive(dt)) : QVariant();
    }
    case ftString:
    case ftMemo:
        if (raw.typeId() == QMetaType::QString) return raw;
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3.
        if (raw.typeId() == QMetaType::Double) return QVariant(QString::number(raw.toDouble(), 'g', 15));
        return QVariant(raw.toString());
    case ftBlob:
        return QVariant(raw.toByteArray());
    case ftUnknown:
        break;
    }
    return raw;
}

// The value's own type counts as well as the column's, so a double or date in a column of unknown
// type is still formatted as one.
QString valueToDisplayText(const QVariant &v, FieldType type)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (isDateType(type) || v.typeId() == QMetaType::QDateTime) return dateTimeToStr(v.toDateTime());
    if (type == ftFloat || type == ftBCD || type == ftFMTBcd || v.typeId() == QMetaType::Double)
        return floatToStr(v.toDouble());
    return v.toString();
}

namespace {

// Orders NULL first, numbers numerically, dates chronologically, text by code points.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    // Two NULLs are equal, which lets locate() find a NULL and keeps NULL rows in their existing
    // order when sorting.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const auto isNum = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
        case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    if (isNum(a) && isNum(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number against text compares as numbers if the text parses: "10" is greater than 9, though
    // as text it would come first. Otherwise both sides fall through to the text comparison.
    if (isNum(a) || isNum(b)) {
        bool ok1 = false, ok2 = false;
        const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
        if (ok1 && ok2) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool likeMatch(QStringView text, QStringView pattern)
{
    // Iterative matcher with backtracking on the last %.
    int t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // The last % takes in one more character and matching restarts just after it. With
            // "abcb" and "%b", the b at position 1 matches too early; the restart moves on until
            // the final b ends text and pattern together.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%') ++p;
    // The text has run out, so whatever is left of the pattern must be empty: "ab" does not match
    // "ab_".
    return p == pattern.size();
}

} // namespace

// ---------------------------------------------------------------- Field

Field::Field(DataSet *owner, int index, const FieldDef &def) : m_owner(owner), m_index(index), m_def(def) {}

// Nothing is cached, so a Field pointer kept by a caller follows the cursor, and during an edit it
// reads the edit buffer.
QVariant Field::value() const { return m_owner->currentValue(m_index); }

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDateTime) return dateTimeToStr(v.toDateTime());
    if (v.typeId() == QMetaType::Double) return floatToStr(v.toDouble());
    return v.toString();
}

// NULL gives 0, but text that is not a number raises DbError instead of passing as zero.
double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
    return d;
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    bool ok = false;
    // Tried before the double so that large integers held as text keep all their digits; "2.7"
    // fails here and ends up as 3.
    const qint64 i = v.toLongLong(&ok);
    if (ok) return i;
    const double d = v.toDouble(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    return std::llround(d);
}

// Goes through the same conversion as loading, so a text column holding a date works too. Unlike
// asFloat(), unreadable text gives an invalid QDateTime, not an exception.
QDateTime Field::asDateTime() const
{
    const QVariant v = coerceToFieldType(value(), ftDateTime);
    return v.isValid() ? v.toDateTime() : QDateTime();
}

QByteArray Field::asBytes() const { return value().toByteArray(); }

QString Field::displayText() const { return valueToDisplayText(value(), m_def.type); }

void Field::setValue(const QVariant &v)
{
    if (m_owner->m_state != DataSet::State::Edit && m_owner->m_state != DataSet::State::Insert)
        throw DbError(QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
    // Only the buffer changes; the stored row waits for post(), and cancel() drops the change. A
    // number or date that cannot be converted is stored as NULL.
    m_owner->m_editBuffer[m_index] = coerceToFieldType(v, m_def.type);
}

// ---------------------------------------------------------------- filter

struct DataSet::FilterExpr {
    // Field index, not a model column or a view position. It is looked up again whenever
    // rebuildView() parses the text.
    int column = -1;
    QString op;
    QVariant value;
};

namespace {

// Parses "FIELD op value" (see the header).
std::unique_ptr<DataSet::FilterExpr> parseFilter(const DataSet &ds, const QString &text);

} // namespace

// ---------------------------------------------------------------- DataSet

DataSet::DataSet(QObject *parent) : QObject(parent) {}
DataSet::~DataSet() = default;

// Does nothing when already open. The handler runs outside the try block, so an exception from it
// leaves before any row is read and the state stays Inactive.
void DataSet::open()
{
    if (active()) return;
    if (beforeOpenHandler) beforeOpenHandler(*this);
    emit beforeOpen();
    try {
        doOpen();
    } catch (...) {
        // Rows read before the failure go now, and their file with them.
        m_rows.clear();
        throw;
    }
    setLoaded();
    emit afterOpen();
}

void DataSet::setLoaded()
{
    // The state must change before the view is built: rebuildView() parses the filter only on an
    // active data set.
    m_state = State::Browse;
    rebuildView();
}

// doClose() runs while rows and fields still exist. The state is Inactive before rowsReset goes
// out, so a listener that checks active() finds the data set closed. Field pointers obtained
// earlier are no longer valid afterwards, since the fields are destroyed here.
void DataSet::close()
{
    if (!active()) return;
    doClose();
    m_state = State::Inactive;
    m_rows.clear();
    m_view.clear();
    m_fields.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    emit rowsReset();
    emit afterClose();
}

Field *DataSet::field(int i) const
{
    if (i < 0 || i >= int(m_fields.size()))
        throw DbError(QStringLiteral("Índice de campo fora dos limites: %1").arg(i));
    return m_fields[size_t(i)].get();
}

// With duplicate names the first column wins; the others can be reached by position through
// field().
Field *DataSet::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name)) return f;
    const QString owner = objectName().isEmpty() ? QStringLiteral("DataSet") : objectName();
    throw DbError(QStringLiteral("%1: Campo '%2' não encontrado").arg(owner, name));
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields) names << f->fieldName();
    return names;
}

// Builds new Field objects, so display labels, visibility and provider flags set on the old ones
// are lost, and pointers to them become invalid.
void DataSet::setFieldDefs(const QVector<FieldDef> &defs)
{
    m_fields.clear();
    for (int i = 0; i < defs.size(); ++i) m_fields.push_back(std::make_unique<Field>(this, i, defs[i]));
}

QVector<FieldDef> DataSet::fieldDefs() const
{
    QVector<FieldDef> defs;
    for (const auto &f : m_fields) defs << f->def();
    return defs;
}

// A short row is filled up with NULLs and a long one is cut. The view is not touched: the new row
// shows after rebuildView() or rowsAppendedFromSource().
void DataSet::appendRow(QVector<QVariant> row)
{
    row.resize(fieldCount());
    for (int c = 0; c < row.size(); ++c) row[c] = coerceToFieldType(row[c], m_fields[size_t(c)]->dataType());
    m_rows.append(std::move(row));
}

// An empty target takes over the whole store at once; otherwise the rows are copied one by one.
// firstRaw is read beforehand because it tells rowsAppendedFromSource() where the new rows begin.
void DataSet::moveRowsFrom(DataSet &other)
{
    const int firstRaw = int(m_rows.size());
    if (m_rows.isEmpty()) {
        m_rows = std::move(other.m_rows);
    } else {
        for (int r = 0; r < other.m_rows.size(); ++r) m_rows.append(other.m_rows.at(r));
    }
    other.m_rows = RowStore();
    other.m_view.clear();
    other.m_cursor = -1;
    rowsAppendedFromSource(firstRaw);
}

void DataSet::rowsAppendedFromSource(int firstRaw)
{
    if (!active()) return;
    // With a filter or an ordering, a new row may be hidden or belong anywhere, so the whole view
    // is built again. Without them the view is simply extended.
    if (m_filtered || !m_indexFields.isEmpty()) {
        rebuildView();
        return;
    }
    const int firstView = int(m_view.size());
    // With 100 rows shown and 50 more loaded, firstRaw and firstView are 100 and this gives 100 +
    // 150 - 100 - 1 = 149. With no new row it gives 99, and no signal is sent for an empty range.
    const int lastView = firstView + int(m_rows.size()) - firstRaw - 1;
    if (lastView < firstView) return;
    emit rowsAboutToBeAppended(firstView, lastView);
    for (int r = firstRaw; r < m_rows.size(); ++r) m_view.push_back(r);
    emit rowsAppended(firstView, lastView);
    if (m_cursor < 0) updateCursor(0);
}

bool DataSet::rowPasses(int raw) const
{
    if (!m_filtered || !m_filter) return true;
    const QVariant v = m_rows.at(raw)[m_filter->column];
    // NULL passes no comparison, so a row with NULL is left out even by "<>".
    if (!v.isValid() || v.isNull()) return false;
    const QString &op = m_filter->op;
    // LIKE works on the text as displayed, so a pattern for a date or number must follow its
    // display format.
    if (op == u"LIKE") return likeMatch(valueToDisplayText(v, m_fields[size_t(m_filter->column)]->dataType()),
                                        m_filter->value.toString());
    const int c = compareValues(v, m_filter->value);
    if (op == u"=") return c == 0;
    if (op == u"<>") return c != 0;
    if (op == u"<") return c < 0;
    if (op == u"<=") return c <= 0;
    if (op == u">") return c > 0;
    if (op == u">=") return c >= 0;
    return false;
}

void DataSet::rebuildView()
{
    // The parse comes before the view is cleared: if it raises, the previous filter and view are
    // still in place.
    if (m_filtered && !m_filterText.isEmpty() && active()) m_filter = parseFilter(*this, m_filterText);
    else m_filter.reset();
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        if (rowPasses(r)) m_view.push_back(r);
    if (!m_indexFields.isEmpty()) {
        QVector<int> cols;
        for (const QString &n : m_indexFields.split(u';', Qt::SkipEmptyParts))
            cols << fieldByName(n.trimmed())->index();
        // The keys alone, read once in row order: the rows need not all be in memory.
        std::vector<QVector<QVariant>> keys(size_t(m_rows.size()));
        // Keys are stored under the raw row number, which is what the sort receives as a and b.
        // Rows the filter left out keep an empty entry.
        for (int r : m_view) {
            const RowStore::Row &row = m_rows.at(r);
            for (int c : cols) keys[size_t(r)] << row[c];
        }
        // The first key column that differs decides. A stable sort leaves rows with equal keys in
        // statement order.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (int k = 0; k < cols.size(); ++k) {
                const int r = compareValues(keys[size_t(a)][k], keys[size_t(b)][k]);
                if (r != 0) return r < 0;
            }
            return false;
        });
    }
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    emit rowsReset();
    emit currentChanged();
}

// Does no range check, and signals even when the position is the same; callers pass a valid view
// row, or -1 for an empty view.
void DataSet::updateCursor(int row)
{
    m_cursor = row;
    emit currentChanged();
}

void DataSet::first()
{
    m_bof = true;
    m_eof = m_view.isEmpty();
    updateCursor(m_view.isEmpty() ? -1 : 0);
}

// The last row is known only once the source is exhausted, so the remaining pages are fetched
// first. On an empty view size - 1 gives -1, the mark for no row.
void DataSet::last()
{
    while (canFetchMore()) fetchMore();
    m_eof = true;
    m_bof = m_view.isEmpty();
    updateCursor(int(m_view.size()) - 1);
}

// Stepping past the end sets eof but leaves the cursor on the last row, without currentChanged.
// With three rows, the first two calls reach rows 1 and 2 and the third sets eof, so a loop until
// eof sees the last row too.
void DataSet::next()
{
    if (m_cursor + 1 >= m_view.size() && canFetchMore()) fetchMore();
    if (m_cursor + 1 < m_view.size()) {
        m_bof = false;
        m_eof = false;
        updateCursor(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (m_cursor > 0) {
        m_eof = false;
        m_bof = false;
        updateCursor(m_cursor - 1);
    } else {
        m_bof = true;
    }
}

// Fetches as far as needed to reach the row; a row still out of range is ignored and the cursor is
// not set.
void DataSet::setRecNo(int row)
{
    while (row >= m_view.size() && canFetchMore()) fetchMore();
    if (row < 0 || row >= m_view.size()) return;
    m_bof = row == 0;
    m_eof = false;
    updateCursor(row);
}

QVariant DataSet::value(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= int(m_fields.size())) return QVariant();
    return m_rows.at(m_view[row])[column];
}

QVariant DataSet::currentValue(int column) const
{
    // During an insert there is no stored row yet, so the buffer is the sole source of the new
    // values.
    if ((m_state == State::Edit || m_state == State::Insert) && column < m_editBuffer.size())
        return m_editBuffer[column];
    return value(m_cursor, column);
}


// Text set while the filter is off is stored unchecked; setFiltered() parses it when switching on.
void DataSet::setFilterText(const QString &text)
{
    // A filter that does not parse raises and leaves the previous one in force.
    if (m_filtered && active() && !text.isEmpty()) parseFilter(*this, text);
    m_filterText = text;
    if (m_filtered && active()) rebuildView();
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on) return;
    // A trial parse whose result is dropped: it raises before m_filtered changes, so a bad text
    // leaves the filter off.
    if (on && active() && !m_filterText.isEmpty()) parseFilter(*this, m_filterText);
    m_filtered = on;
    if (active()) rebuildView();
}

void DataSet::setIndexFieldNames(const QString &names)
{
    m_indexFields = names;
    if (active()) rebuildView();
}

// Scans the view from the top and relies on its ascending order. With keys 3, 5, 5, 9, searching 5
// stops at row 1, 6 at row 3, and 10 settles on the last row. Without an index it returns false.
bool DataSet::findNearest(const QVariantList &keys)
{
    while (canFetchMore()) fetchMore();
    if (m_indexFields.isEmpty() || m_view.isEmpty()) return false;
    QVector<int> cols;
    for (const QString &n : m_indexFields.split(u';', Qt::SkipEmptyParts)) cols << fieldByName(n.trimmed())->index();
    for (int row = 0; row < m_view.size(); ++row) {
        int cmp = 0;
        // Fewer keys than index columns compare just the leading ones, and the first difference
        // ends the comparison.
        for (int k = 0; k < cols.size() && k < keys.size() && cmp == 0; ++k)
            cmp = compareValues(m_rows.at(m_view[row])[cols[k]], keys[k]);
        if (cmp >= 0) {
            setRecNo(row);
            return true;
        }
    }
    setRecNo(int(m_view.size()) - 1);
    return true;
}

// Searches the visible rows only, so a filtered-out match is not found. The value is not converted
// first; compareValues() lets the text "10" match a numeric 10.
bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    while (canFetchMore()) fetchMore();
    const int c = fieldByName(fieldName)->index();
    for (int row = 0; row < m_view.size(); ++row) {
        if (compareValues(m_rows.at(m_view[row])[c], value) == 0) {
            setRecNo(row);
            return true;
        }
    }
    return false;
}

void DataSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (m_state != State::Browse) throw DbError(QStringLiteral("Não é possível editar um conjunto de dados fechado"));
    // With no current row there is nothing to copy, so editing an empty data set starts an insert.
    if (m_cursor < 0) {
        append();
        return;
    }
    m_editBuffer = m_rows.at(m_view[m_cursor]);
    m_state = State::Edit;
}

void DataSet::append()
{
    if (m_state == State::Inactive) throw DbError(QStringLiteral("Não é possível inserir em um conjunto de dados fechado"));
    // One NULL per field, so setValue() can write by index. The cursor stays where it was until
    // post().
    m_editBuffer = QVector<QVariant>(fieldCount());
    m_state = State::Insert;
}

void DataSet::post()
{
    if (m_state == State::Edit) {
        // Maps the view row to its raw row. The view is not rebuilt, so the edited row keeps its
        // place for now, whatever the filter or ordering says.
        m_rows.replace(m_view[m_cursor], m_editBuffer);
        m_state = State::Browse;
        for (int c = 0; c < fieldCount(); ++c) emit valueChanged(m_cursor, c);
    } else if (m_state == State::Insert) {
        const int row = int(m_view.size());
        // Must come before m_view grows: an item model has to announce an insertion while its row
        // count is still the old one.
        emit rowsAboutToBeAppended(row, row);
        m_rows.append(m_editBuffer);
        m_state = State::Browse;
        // View and raw numbers can differ: with 10 stored rows and 4 shown, raw row 10 becomes
        // view row 4.
        m_view.push_back(int(m_rows.size()) - 1);
        emit rowsAppended(row, row);
        updateCursor(int(m_view.size()) - 1);
    }
    m_editBuffer.clear();
}

void DataSet::cancel()
{
    // The state goes back first, so listeners of currentChanged read the stored row and not the
    // dropped buffer.
    if (m_state == State::Edit || m_state == State::Insert) m_state = State::Browse;
    m_editBuffer.clear();
    emit currentChanged();
}

namespace {

std::unique_ptr<DataSet::FilterExpr> parseFilter(const DataSet &ds, const QString &text)
{
    using data::TokenKind;
    QVector<data::Token> toks;
    for (const auto &t : data::tokenize(text))
        if (t.isCode()) toks << t;
    const auto bad = [&]() {
        return DbError(QStringLiteral("Expressão de filtro inválida: %1").arg(text));
    };
    // Field, operator and value are the least a filter needs; this also makes toks[0] and toks[1]
    // valid below.
    if (toks.size() < 3) throw bad();
    QString name = toks[0].text;
    // Strips the outer quotes and halves the doubled ones: "a""b" names the field a"b.
    if (toks[0].kind == TokenKind::QuotedIdent) name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else if (toks[0].kind != TokenKind::Identifier) throw bad();
    auto expr = std::make_unique<DataSet::FilterExpr>();
    expr->column = ds.fieldByName(name)->index();
    int i = 1;
    if (toks[i].isWord(u"LIKE")) expr->op = QStringLiteral("LIKE");
    else if (toks[i].kind == TokenKind::Operator) expr->op = toks[i].text == u"!=" ? QStringLiteral("<>") : toks[i].text;
    else throw bad();
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral("<="),
                                    QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("LIKE")};
    if (!ops.contains(expr->op)) throw bad();
    ++i;
    bool negative = false;
    if (i < toks.size() && toks[i].isOp(u"-")) {
        negative = true;
        ++i;
    }
    // The value must be the last token. This rejects both a lone minus, where i is already past
    // the end, and anything after the value. In FIELD > -5 the value is token 3 of 4.
    if (i != toks.size() - 1) throw bad();
    const auto &v = toks[i];
    if (v.kind == TokenKind::String) {
        if (negative) throw bad();
        QString s = v.text.mid(1, v.text.size() - 2);
        s.replace(QStringLiteral("''"), QStringLiteral("'"));
        const FieldType ft = ds.field(expr->column)->dataType();
        // A quoted number for a numeric column is read with a decimal point whatever the locale:
        // '1.5' is accepted, '1,5' raises the filter error.
        if (expr->op != u"LIKE" && isNumericType(ft)) {
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) throw bad();
            expr->value = d;
        } else if (expr->op != u"LIKE" && isDateType(ft)) {
            const QDate d = parseShortDate(s);
            if (!d.isValid()) throw bad();
            // Stored as a QDateTime so that compareValues() takes its chronological branch against
            // the column's values.
            expr->value = naiveDateTime(d);
        } else {
            expr->value = s;
        }
    } else if (v.kind == TokenKind::Number) {
        bool ok = false;
        const double d = v.text.toDouble(&ok);
        if (!ok) throw bad();
        expr->value = negative ? -d : d;
    } else {
        throw bad();
    }
    return expr;
}

} // namespace

} // namespace data
