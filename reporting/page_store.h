#pragma once
// The pages a report has produced, kept once produced without holding them all
// in memory: the few most recently used pages stay ready in memory, and once a
// report has more pages than that, every page also goes to a private
// temporary file as it arrives and is read back from there when asked for. A
// report of a few pages never needs the file. The file is unlinked as soon as
// it is open, so it disappears with the store, after a failure and after a
// crash alike. Part of the reporting layer.

#include "page.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class QTemporaryFile;

namespace reporting {

class PageStore {
public:
    // Pages kept ready in memory, the others in the file.
    static constexpr int kPagesInMemory = 8;

    PageStore();
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    int count() const { return int(m_entries.size()); }
    // Forgets every page and closes the file.
    void clear();
    // Stores a page. The file is created in the system's temporary folder
    // (TMPDIR) when the pages outnumber kPagesInMemory; ReportError when it
    // cannot be created or written (a full disk).
    void append(Page &&page);
    // 0-based. The reference stays valid until kPagesInMemory other pages
    // have been asked for or stored. ReportError when the page could not be
    // read back, or was not kept (see setStreaming).
    const Page &at(int index) const;
    // The texts of a page, in drawing order, read from the file without
    // making the page (finding a text runs over many pages): the pages kept
    // in memory stay as they were. Fails as at() does.
    void forEachText(int index, const std::function<void(QStringView)> &text) const;
    // While on, pages are handed to a device that writes them at once: they
    // are neither written to the file nor kept beyond the latest one.
    void setStreaming(bool on) { m_streaming = on; }
    bool isStreaming() const { return m_streaming; }
    // Keeps every page in memory and uses no file, streaming or not: the
    // reference the benchmark measures the file against. Forgets the pages
    // stored so far.
    void setAllInMemory(bool on)
    {
        clear();
        m_allInMemory = on;
    }

private:
    static constexpr qint64 kInMemory = -1;  // among the recent pages only, not in the file
    static constexpr qint64 kNotKept = -2;   // streamed
    struct Entry {
        qint64 offset = kInMemory;
        qint64 size = 0;
    };
    void openFile();
    void write(int index, const Page &page);
    QByteArray serialize(const Page &page);
    Page deserialize(const QByteArray &bytes) const;
    const Page &remember(int index, Page &&page) const;
    QByteArray readBack(int index) const;

    std::vector<Entry> m_entries;
    // most recently used first
    mutable std::list<std::pair<int, Page>> m_recent;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_end = 0;
    bool m_streaming = false;
    bool m_allInMemory = false;
    std::vector<Page> m_all;
    // Images are few and shared between pages (a logo on every page): they
    // stay in memory, stored once, and pages refer to them by number.
    std::vector<QImage> m_images;
    QHash<qint64, qint32> m_imageIndex;
    // So are fonts and element names: stored once, they make the file smaller
    // and pages read back share them instead of building them again.
    template <class T>
    struct Table {
        std::vector<T> items;
        QHash<T, qint32> index;
        qint32 numberOf(const T &item);
    };
    Table<QFont> m_fonts;
    Table<QString> m_names;
};

} // namespace reporting
