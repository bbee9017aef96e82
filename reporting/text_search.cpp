/*
 * Folds texts to a comparable form, locates a folded pattern in them and steps from hit to hit
 * across pages. TextFinder keeps one count per page, filled by countOn when first needed; ordinal
 * and total only read what is there. The counts hold for one source and one folded text, so reset
 * and setText drop them. Nothing here notices a source that starts its pages over: the owner has
 * to call reset then.
 */
#include "text_search.h"

#include "page_source.h"
#include "text_metrics.h"

#include <QElapsedTimer>

#include <array>

namespace reporting {

namespace {

// Latin letters with their accents, the ones reports hold, looked up in a
// table: folding runs over every text of every page searched.
constexpr char16_t kTableSize = 0x250;

char16_t foldOne(char16_t u)
{
    QChar c(u);
    // U+00E3 (a with tilde) decomposes to "a" and a combining tilde, and the first is kept; a
    // no-break space becomes a plain space.
    if (c.decompositionTag() == QChar::Canonical || c.decompositionTag() == QChar::NoBreak)
        c = c.decomposition().at(0);
    return c.toCaseFolded().unicode();
}

const std::array<char16_t, kTableSize> &foldTable()
{
    static const std::array<char16_t, kTableSize> table = [] {
        std::array<char16_t, kTableSize> t{};
        for (char16_t u = 0; u < kTableSize; ++u) t[u] = foldOne(u);
        return t;
    }();
    return table;
}

void foldInto(QString &out, QStringView text)
{
    const auto &table = foldTable();
    out.resize(text.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Past the table only the case is folded and accents stay. Either way one unit replaces
        // one unit, which keeps positions valid.
        d[i] = u < kTableSize ? QChar(table[u]) : text[i].toCaseFolded();
    }
}

// Calls `found(position)` for each occurrence in `text`; `buffer` is the
// caller's, so that a search over many texts allocates once.
template <class F>
void forEachOccurrence(QStringView text, const QString &folded, QString &buffer, F &&found)
{
    // An empty pattern would match without moving forward, and the loop below would not end.
    if (folded.isEmpty() || text.size() < folded.size()) return;
    foldInto(buffer, text);
    // Continues after the whole match, so hits do not overlap: "aa" occurs once in "aaa".
    for (qsizetype at = QStringView(buffer).indexOf(folded); at >= 0;
         at = QStringView(buffer).indexOf(folded, at + folded.size()))
        found(at);
}

// The part of a drawn text from `at`, `length` characters long, as the page
// painter places the text in its box.
QRectF partOf(const DrawCommand &c, qsizetype at, qsizetype length)
{
    const double whole = textWidthMm(c.font, c.text);
    double left = c.rect.left();
    // In a box from 10 to 60 mm, a text 20 mm wide starts at 40 when right aligned and at 25 when
    // centred.
    if (c.alignment == TextAlignment::Right) left = c.rect.right() - whole;
    else if (c.alignment == TextAlignment::Center) left = c.rect.center().x() - whole / 2;
    const double x = left + textWidthMm(c.font, c.text.left(at));
    return QRectF(x, c.rect.top(), textWidthMm(c.font, c.text.mid(at, length)), lineHeightMm(c.font));
}

} // namespace

QString foldForSearch(QStringView text)
{
    QString out;
    foldInto(out, text);
    return out;
}

QList<QRectF> occurrencesOn(const Page &page, const QString &foldedText)
{
    QList<QRectF> out;
    QString buffer;
    for (const DrawCommand &c : page.commands)
        if (c.kind == DrawCommand::Text)
            forEachOccurrence(c.text, foldedText, buffer, [&](qsizetype at) { out << partOf(c, at, foldedText.size()); });
    return out;
}

void TextFinder::reset(PageSource *source)
{
    m_source = source;
    m_counts.clear();
}

void TextFinder::setText(const QString &text)
{
    if (text == m_text) return;
    m_text = text;
    m_folded = foldForSearch(text);
    m_counts.clear();
}

bool TextFinder::ensurePage(int page)
{
    if (!m_source || page < 0) return false;
    // `page` is 0-based and produceUpTo takes a number of pages: page 4 needs five. The source may
    // end before that, hence the second test.
    if (page >= m_source->pageCount() && !m_source->isComplete()) m_source->produceUpTo(page + 1);
    return page < m_source->pageCount();
}

int TextFinder::countOn(int page)
{
    if (!ensurePage(page)) return 0;
    // Grows with the source; the counts already there stay and new places start at -1.
    if (m_counts.size() < size_t(m_source->pageCount())) m_counts.resize(size_t(m_source->pageCount()), -1);
    int &count = m_counts[size_t(page)];
    if (count < 0) {
        // Leaves the -1 mark before the callback adds to it. `count` refers into the vector, which
        // must not be resized during the read.
        count = 0;
        QString buffer;
        m_source->forEachText(page, [&](QStringView text) {
            forEachOccurrence(text, m_folded, buffer, [&count](qsizetype) { ++count; });
        });
    }
    return count;
}

QList<QRectF> TextFinder::rectsOn(int page) const
{
    // Produces nothing: a page not there yet has no rectangles. A Hit's index fits this list only
    // if the page's commands and forEachText give the texts in the same order.
    if (!m_source || page < 0 || page >= m_source->pageCount()) return {};
    return occurrencesOn(m_source->page(page), m_folded);
}

std::optional<TextFinder::Hit> TextFinder::find(std::optional<Hit> from, int startPage, bool forward)
{
    if (!m_source || m_folded.isEmpty()) return {};
    // The pages of the second pass, after wrapping, end with `last`.
    int last;
    // With three hits on page 2, going forward from index 1 gives index 2; from index 2 the search
    // starts at page 3 and wraps as far as page 2 itself, so a sole hit is found again.
    if (from) {
        const int here = countOn(from->page);
        const int index = from->index + (forward ? 1 : -1);
        if (index >= 0 && index < here) return Hit{from->page, index};
        startPage = from->page + (forward ? 1 : -1);
        last = from->page;
    } else {
        // The first pass covers `startPage`, so the second stops one page short of it.
        last = startPage + (forward ? -1 : 1);
    }
    if (forward) {
        // ensurePage produces as the loop advances, so when it ends the source is complete and the
        // page count below is final.
        for (int p = std::max(startPage, 0); ensurePage(p); ++p)
            if (countOn(p) > 0) return Hit{p, 0};
        for (int p = 0; p <= last && p < m_source->pageCount(); ++p)
            if (countOn(p) > 0) return Hit{p, 0};
        return {};
    }
    // Only pages already produced are searched first; a start past them begins at the last one.
    for (int p = std::min(startPage, m_source->pageCount() - 1); p >= 0; --p)
        if (const int n = countOn(p); n > 0) return Hit{p, n - 1};
    m_source->produceAll();  // the wrap starts from the last page
    for (int p = m_source->pageCount() - 1; p >= std::max(last, 0); --p)
        if (const int n = countOn(p); n > 0) return Hit{p, n - 1};
    return {};
}

bool TextFinder::countMore(int ms)
{
    if (!m_source || m_folded.isEmpty()) return true;
    QElapsedTimer slice;
    slice.start();
    for (int p = 0; p < m_source->pageCount(); ++p) {
        // Counts produced pages only. The time is checked after a page, so a call with uncounted
        // pages gets at least one done, even with `ms` 0.
        if (size_t(p) < m_counts.size() && m_counts[size_t(p)] >= 0) continue;
        countOn(p);
        if (slice.elapsed() >= ms) break;
    }
    return allCounted();
}

bool TextFinder::allCounted() const
{
    // More pages may still come from an unfinished source, so its counts cannot be final.
    if (!m_source || !m_source->isComplete()) return false;
    if (m_counts.size() < size_t(m_source->pageCount())) return false;
    for (int c : m_counts)
        if (c < 0) return false;
    return true;
}

int TextFinder::ordinal(const Hit &hit) const
{
    if (size_t(hit.page) >= m_counts.size()) return 0;
    int before = 0;
    // With counts 3, 0 and 2, the hit at page 2, index 1 is number 3 + 0 + 1 + 1 = 5.
    for (int p = 0; p < hit.page; ++p) {
        if (m_counts[size_t(p)] < 0) return 0;
        before += m_counts[size_t(p)];
    }
    return before + hit.index + 1;
}

int TextFinder::total() const
{
    // 0 stands both for a total not known yet and for no occurrence; allCounted tells them apart.
    if (!allCounted()) return 0;
    int sum = 0;
    for (int c : m_counts) sum += c;
    return sum;
}

} // namespace reporting
