#pragma once
// The rows of a data set, kept without holding them all in memory: rows live
// in blocks, the few most recently used blocks stay in memory, and once the
// rows outnumber that window every block that leaves memory goes to a private
// temporary file, from which it is read back when asked for. A data set that
// fits in the window never needs the file. The file has no name once open, so
// nothing stays behind after a close, a failure or a crash.

#include <QVariant>
#include <QVector>

#include <list>
#include <memory>
#include <utility>
#include <vector>

class QTemporaryFile;

namespace data {

class RowStore {
public:
    using Row = QVector<QVariant>;

    // Rows kept in memory by stores made from now on (tests make it small).
    static int defaultWindow();
    static void setDefaultWindow(int rows);

    explicit RowStore(int windowRows = defaultWindow());
    ~RowStore();
    RowStore(RowStore &&other) noexcept;
    RowStore &operator=(RowStore &&other) noexcept;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Forgets every row and closes the file.
    void clear();
    // DbError, naming the temporary folder, when the file cannot be created
    // or written (a full disk).
    void append(Row row);
    // The reference stays valid until another block of rows is asked for,
    // stored or changed. DbError when the rows could not be read back.
    const Row &at(int index) const;
    void replace(int index, Row row);
    bool usesFile() const { return m_file != nullptr; }

private:
    struct Block {
        qint64 offset = -1;  // -1: not in the file
        qint64 size = 0;
    };
    struct Resident {
        int block;
        std::vector<Row> rows;
        bool dirty;  // differs from the file, or is not in it
    };
    Resident &resident(int block) const;
    void evictBeyondWindow() const;
    void writeBlock(Resident &r) const;

    int m_blockRows;
    int m_maxResident;
    int m_count = 0;
    mutable std::vector<Block> m_blocks;
    mutable std::list<Resident> m_resident;  // most recently used first
    mutable std::unique_ptr<QTemporaryFile> m_file;
    mutable qint64 m_end = 0;
};

} // namespace data
