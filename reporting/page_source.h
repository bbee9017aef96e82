#pragma once
// The pages a device or the viewer shows: produced on demand by a report, or
// read back from an archive. Part of the reporting layer.

#include "page.h"

#include <QSizeF>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace reporting {

class PageSource {
public:
    virtual ~PageSource() = default;

    virtual QString documentName() const = 0;
    // Paper size in millimetres, in the orientation of the pages.
    virtual QSizeF pageSizeMm() const = 0;
    // Pages available now; more may follow while isComplete() is false.
    virtual int pageCount() const = 0;
    virtual bool isComplete() const = 0;
    // Produces one more page; false when every page is there already.
    virtual bool produceNextPage() = 0;
    // 0-based; index < pageCount().
    virtual const Page &page(int index) const = 0;
    // Calls `text` with each text drawn on page `index`, in drawing order (the
    // view is valid for the call only). A source that keeps its pages out of
    // memory reads only the texts, and leaves the pages it keeps as they were.
    using TextVisitor = std::function<void(QStringView text)>;
    virtual void forEachText(int index, const TextVisitor &text) const
    {
        for (const DrawCommand &c : page(index).commands)
            if (c.kind == DrawCommand::Text) text(c.text);
    }
    // A device that writes each page as soon as it is produced and never goes
    // back turns this on for its run: pages produced meanwhile are not kept.
    virtual void setStreaming(bool) {}

    void produceAll() { while (produceNextPage()) {} }
    // Produces until page `count` exists or there are no more; the pages available.
    int produceUpTo(int count)
    {
        while (pageCount() < count && produceNextPage()) {}
        return pageCount();
    }
};

// Streams the pages of a production that starts within its life (a source
// with pages already there keeps them as they are).
class StreamingScope {
public:
    explicit StreamingScope(PageSource &source)
        : m_source(source), m_on(source.pageCount() == 0 && !source.isComplete())
    {
        if (m_on) m_source.setStreaming(true);
    }
    ~StreamingScope()
    {
        if (m_on) m_source.setStreaming(false);
    }
    StreamingScope(const StreamingScope &) = delete;
    StreamingScope &operator=(const StreamingScope &) = delete;

private:
    PageSource &m_source;
    bool m_on;
};

// A finished list of pages (an opened archive).
class PageList : public PageSource {
public:
    QString name;
    QSizeF size;
    std::vector<Page> pages;

    QString documentName() const override { return name; }
    QSizeF pageSizeMm() const override { return size; }
    int pageCount() const override { return int(pages.size()); }
    bool isComplete() const override { return true; }
    bool produceNextPage() override { return false; }
    const Page &page(int index) const override { return pages.at(size_t(index)); }
};

} // namespace reporting
