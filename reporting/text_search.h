#pragma once
// Finding a text in a report's pages, case and accents ignored ("caminhao"
// finds "Caminhão"). Pages are read one at a time from their source, as the
// page store keeps them (only their texts), so a long report is searched
// without holding its pages in memory; pages not produced yet are produced as the search goes
// past the last one there is. Part of the reporting layer.

#include "page.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace reporting {

class PageSource;

// Lower case, accents dropped, one character for each character of `text`,
// so that positions in the folded text are positions in the text.
QString foldForSearch(QStringView text);

// Where `foldedText` occurs on `page`, in drawing order: the rectangle (mm)
// each occurrence takes within its text.
QList<QRectF> occurrencesOn(const Page &page, const QString &foldedText);

class TextFinder {
public:
    struct Hit {
        int page = 0;   // 0-based
        int index = 0;  // among the occurrences on that page
        bool operator==(const Hit &) const = default;
    };

    // Forgets the counts; `source` may be null.
    void reset(PageSource *source);
    PageSource *source() const { return m_source; }
    // A new text to find (the counts of the old one are forgotten).
    void setText(const QString &text);
    QString text() const { return m_text; }
    bool hasText() const { return !m_folded.isEmpty(); }

    // The next occurrence after `from` (forward) or before it, across pages,
    // wrapping at the ends; with no `from`, the first one on page `startPage`
    // or after it (forward), the last one on it or before it (backward).
    // Nothing when the text occurs nowhere.
    std::optional<Hit> find(std::optional<Hit> from, int startPage, bool forward);

    // Occurrences on a page (read once, then remembered as a count).
    int countOn(int page);
    QList<QRectF> rectsOn(int page) const;

    // Counts pages not counted yet, for about `ms` milliseconds; true once
    // every page of a finished source is counted.
    bool countMore(int ms);
    bool allCounted() const;
    // 1-based place of `hit` among every occurrence and their number; 0 while
    // pages before it (or anywhere, for the total) are still to be counted.
    int ordinal(const Hit &hit) const;
    int total() const;

private:
    bool ensurePage(int page);  // produces up to it; false when there is no such page

    PageSource *m_source = nullptr;
    QString m_text;
    QString m_folded;
    std::vector<int> m_counts;  // -1: not counted yet
};

} // namespace reporting
