/*
 * Spreads rows over blocks of equal size and keeps the blocks held in memory in a list ordered by
 * use. Appending, reading and replacing turn a row number into a block and a place in it, and get
 * the block from resident(), which loads it when absent and then lets evictBeyondWindow() drop
 * others. A dropped block is encoded and written only when dirty, and Reader undoes the same
 * layout on the way back. The index, the list, the file and its end are mutable, since even a
 * const read can change them.
 */
#include "row_store.h"

#include "data/temporary_folder.h"

#include "db_error.h"
#include "file_error.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

namespace data {

namespace {

// Blocks kept in memory; the window is split among them.
constexpr int kResidentBlocks = 4;
// About 2 KB a row of the asset statements: some 35 MB at most, and a register
// of 20,000 assets (about 14,000 rows) never needs the file.
int g_defaultWindow = 16384;

// The first byte of each stored value. encode() and Reader::value() must agree on what follows
// each tag, so a new tag needs a case in both.
enum Tag : quint8 { tNull, tInt, tLongLong, tDouble, tUtcDateTime, tText, tBytes, tOther };

template <class T>
void put(QByteArray &out, T v)
{
    // Raw bytes in the machine's own order, enough for a file that the same store reads back. The
    // caller's cast fixes the width, and get() must be called with the same type.
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void putBytes(QByteArray &out, const QByteArray &b)
{
    // The length goes first so that the reader knows where the bytes end: the text "AB" takes 7
    // bytes, 1 of tag, 4 of length and 2 of content.
    put(out, quint32(b.size()));
    out.append(b);
}

// A typed, compact form: a tag and the value's bytes. Text as UTF-8, numbers
// and instants bit for bit, so a value reads back exactly as it was stored.
void encode(QByteArray &out, const QVariant &v)
{
    // A null is the tag alone and comes back from the file as an invalid QVariant, without its
    // type.
    if (!v.isValid() || v.isNull()) {
        put(out, quint8(tNull));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
        put(out, quint8(tInt));
        put(out, qint32(v.toInt()));
        return;
    case QMetaType::LongLong:
        put(out, quint8(tLongLong));
        put(out, qint64(v.toLongLong()));
        return;
    case QMetaType::Double:
        put(out, quint8(tDouble));
        put(out, v.toDouble());
        return;
    case QMetaType::QString:
        put(out, quint8(tText));
        putBytes(out, v.toString().toUtf8());
        return;
    case QMetaType::QByteArray:
        put(out, quint8(tBytes));
        putBytes(out, v.toByteArray());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Only UTC instants take the 8-byte form, because value() rebuilds them as UTC; other
        // date-times go through QDataStream below.
        if (dt.isValid() && dt.timeSpec() == Qt::UTC) {
            put(out, quint8(tUtcDateTime));
            put(out, qint64(dt.toMSecsSinceEpoch()));
            return;
        }
        break;
    }
    default:
        break;
    }
    QByteArray other;
    QDataStream s(&other, QIODevice::WriteOnly);
    // Reader::value() sets the same version; the two must change together, as the stream's layout
    // depends on it.
    s.setVersion(QDataStream::Qt_6_4);
    s << v;
    put(out, quint8(tOther));
    putBytes(out, other);
}

DbError readBackError()
{
    return DbError(QStringLiteral("Não foi possível ler de volta as linhas da consulta do arquivo temporário."));
}

// Walks over a buffer it does not own and which must outlive it. The bytes left are checked before
// each move, so a short buffer ends in a DbError and not in a read past its end.
class Reader {
public:
    explicit Reader(const QByteArray &b) : m_p(b.constData()), m_end(b.constData() + b.size()) {}
    bool atEnd() const { return m_p == m_end; }
    template <class T>
    T get()
    {
        T v;
        take(&v, sizeof v);
        return v;
    }
    // The view points into the buffer; value() copies out of it.
    QByteArrayView bytes()
    {
        const quint32 n = get<quint32>();
        if (qint64(n) > m_end - m_p) throw readBackError();
        const QByteArrayView view(m_p, n);
        m_p += n;
        return view;
    }
    QVariant value()
    {
        switch (get<quint8>()) {
        case tNull: return QVariant();
        case tInt: return QVariant(int(get<qint32>()));
        case tLongLong: return QVariant(qlonglong(get<qint64>()));
        case tDouble: return QVariant(get<double>());
        case tUtcDateTime: return QVariant(QDateTime::fromMSecsSinceEpoch(get<qint64>(), Qt::UTC));
        case tText: return QVariant(QString::fromUtf8(bytes()));
        case tBytes: return QVariant(bytes().toByteArray());
        case tOther: {
            const QByteArray b = bytes().toByteArray();
            QDataStream s(b);
            s.setVersion(QDataStream::Qt_6_4);
            QVariant v;
            s >> v;
            if (s.status() != QDataStream::Ok) throw readBackError();
            return v;
        }
        default:
            throw readBackError();
        }
    }

private:
    void take(void *to, size_t n)
    {
        if (qint64(n) > m_end - m_p) throw readBackError();
        std::memcpy(to, m_p, n);
        m_p += n;
    }
    const char *m_p;
    const char *m_end;
};

DbError storeError(const QString &why)
{
    return DbError(QStringLiteral("Não foi possível guardar as linhas da consulta no arquivo temporário em \"%1\": %2")
                       .arg(QDir::toNativeSeparators(temporaryFolder()), why));
}

} // namespace

int RowStore::defaultWindow() { return g_defaultWindow; }
void RowStore::setDefaultWindow(int rows) { g_defaultWindow = std::max(1, rows); }

// A window of 16384 gives 4 blocks of 4096 rows; 10 gives 5 blocks of 2, as the division rounds
// the block size down; 3 gives 3 blocks of 1. Both numbers are at least 1, so no row lookup
// divides by zero.
RowStore::RowStore(int windowRows)
    : m_blockRows(std::max(1, windowRows / kResidentBlocks)),
      m_maxResident(std::max(1, windowRows / std::max(1, windowRows / kResidentBlocks)))
{
}

// Defined here, where QTemporaryFile is a complete type, as the unique_ptr needs in order to
// delete it.
RowStore::~RowStore() = default;
RowStore::RowStore(RowStore &&other) noexcept = default;
RowStore &RowStore::operator=(RowStore &&other) noexcept = default;

void RowStore::clear()
{
    m_count = 0;
    m_blocks.clear();
    m_resident.clear();
    m_file.reset();
    m_end = 0;
}

RowStore::Resident &RowStore::resident(int block) const
{
    for (auto it = m_resident.begin(); it != m_resident.end(); ++it) {
        if (it->block != block) continue;
        // Relinks the node without copying its rows, so references into the block stay valid.
        if (it != m_resident.begin()) m_resident.splice(m_resident.begin(), m_resident, it);
        return m_resident.front();
    }
    Resident loaded{block, {}, false};
    const Block &where = m_blocks[size_t(block)];
    // A negative offset means the block was never written: nothing to read, and it starts empty.
    if (where.offset >= 0) {
        if (!m_file->seek(where.offset)) throw readBackError();
        const QByteArray bytes = m_file->read(where.size);
        if (bytes.size() != where.size) throw readBackError();
        Reader in(bytes);
        const int rows = int(in.get<quint32>());
        loaded.rows.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            Row row(int(in.get<quint32>()));
            for (QVariant &v : row) v = in.value();
            loaded.rows.push_back(std::move(row));
        }
        if (!in.atEnd()) throw readBackError();
    }
    // Added only once fully read, so a failed read leaves the list as it was.
    m_resident.push_front(std::move(loaded));
    // The block asked for stays; others leave.
    evictBeyondWindow();
    return m_resident.front();
}

void RowStore::evictBeyondWindow() const
{
    while (int(m_resident.size()) > m_maxResident) {
        // The first block stays while the window holds more than one: every
        // report, preview and output starts its reading there.
        auto old = std::prev(m_resident.end());
        // With more than one block allowed, the list holds at least three here, so the one before
        // the last exists and is not the front one, which is in use.
        if (old->block == 0 && m_maxResident > 1) old = std::prev(old);
        // A clean block already has its copy in the file and is just dropped. Writing comes before
        // the erase, so a failure loses no rows.
        if (old->dirty) writeBlock(*old);
        m_resident.erase(old);
    }
}

void RowStore::writeBlock(Resident &r) const
{
    if (!m_file) {
        QString why;
        m_file = openPrivateTemporaryFile(QStringLiteral("linhas-XXXXXX.tmp"), &why);
        if (!m_file) throw storeError(why);
        m_end = 0;
    }
    QByteArray bytes;
    put(bytes, quint32(r.rows.size()));
    for (const Row &row : r.rows) {
        put(bytes, quint32(row.size()));
        for (const QVariant &v : row) encode(bytes, v);
    }
    // Appended, never over the block's old place: a block that changed may
    // have grown. A failed write leaves the block in memory, still dirty.
    if (!m_file->seek(m_end) || m_file->write(bytes) != bytes.size() || !m_file->flush())
        throw storeError(fileErrorText(*m_file, true));
    // Recorded only after the write and the flush succeeded: on failure the index still points to
    // the older copy, if any, and the next try starts at the same m_end.
    m_blocks[size_t(r.block)] = {m_end, bytes.size()};
    m_end += bytes.size();
    r.dirty = false;
}

void RowStore::append(Row row)
{
    const int block = m_count / m_blockRows;
    // True for the first row of a block: with 4096 rows a block, row 4096 opens block 1.
    if (block == int(m_blocks.size())) {
        m_blocks.push_back({});
        m_resident.push_front({block, {}, true});
        m_resident.front().rows.reserve(size_t(m_blockRows));
        evictBeyondWindow();
    }
    Resident &r = resident(block);
    r.rows.push_back(std::move(row));
    r.dirty = true;
    // Counted last: if making room or loading the block throws, the size is unchanged and the next
    // append aims at the same place.
    ++m_count;
}

const RowStore::Row &RowStore::at(int index) const
{
    Q_ASSERT(index >= 0 && index < m_count);
    // With 4096 rows a block, index 10000 is row 1808 of block 2.
    return resident(index / m_blockRows).rows[size_t(index % m_blockRows)];
}

void RowStore::replace(int index, Row row)
{
    Q_ASSERT(index >= 0 && index < m_count);
    Resident &r = resident(index / m_blockRows);
    r.rows[size_t(index % m_blockRows)] = std::move(row);
    // Without this mark an eviction would drop the change, and a later read would bring the old
    // row back from the file.
    r.dirty = true;
}

} // namespace data
