#include "producer.h"

#include "elements.h"
#include "report.h"

#include "data/dataset.h"

namespace reporting {

namespace {
constexpr double kEpsilon = 1e-6;
}

Producer::Producer(Report &report) : m_report(report) {}

void Producer::start()
{
    m_started = true;
    m_ctx.printDateTime = data::currentNaiveDateTime();
    if (m_report.m_beforePrint) m_report.m_beforePrint();

    data::DataSet *rows = m_report.dataPipeline();
    m_ctx.pipeline = rows;
    if (rows && rows->active() && rows->isEmpty() && rows->canFetchMore()) rows->fetchMore();
    if (!rows || !rows->active() || rows->isEmpty()) {
        m_blank = true;
        m_finished = true;
        return;
    }
    for (Group *g : m_report.groups()) {
        std::vector<int> columns;
        for (const QString &f : g->breakFields()) columns.push_back(rows->fieldByName(f)->index());
        m_breakColumns.push_back(std::move(columns));
    }
    m_continued.resize(m_report.groups().size());

    QList<Band *> bands{m_report.pageHeader(), m_report.detail(), m_report.summary(), m_report.pageFooter()};
    for (Group *g : m_report.groups()) bands << g->header() << g->footer();
    for (Band *b : bands)
        for (DBCalc *c : b->calcs()) m_calcs.push_back(c);
    for (DBCalc *c : m_calcs) {
        c->reset();
        m_calcFirstRowLevel.push_back(int(m_report.groups().indexOf(c->firstRowOf())));
    }
    rows->first();
}

bool Producer::hasMore()
{
    if (!m_started) return true;
    if (m_blank) return false;
    while (m_queue.empty() && generate()) {}
    return !m_queue.empty();
}

bool Producer::generate()
{
    if (m_finished) return false;
    processRow();
    return true;
}

int Producer::breakLevel(int rowA, int rowB) const
{
    const int n = int(m_breakColumns.size());
    for (int g = 0; g < n; ++g)
        for (int column : m_breakColumns[size_t(g)])
            if (m_ctx.pipeline->value(rowA, column) != m_ctx.pipeline->value(rowB, column)) return g;
    return n;
}

void Producer::resetCalcs(int group)
{
    Group *g = m_report.groups().at(group);
    for (DBCalc *c : m_calcs)
        if (c->resetGroup() == g) c->reset();
}

void Producer::processRow()
{
    data::DataSet &rows = *m_ctx.pipeline;
    const QList<Group *> &groups = m_report.groups();
    const int n = int(groups.size());
    const double x = m_report.pageSetup().marginLeft;
    const int row = rows.recNo();
    const int startLevel = m_firstRow ? 0 : m_pendingLevel;
    std::vector<Block> out;
    // renders a band, its blocks continuing the groups open at `level` (-1: none)
    auto render = [&](Band *band, int level) {
        const size_t first = out.size();
        band->renderBlocks(m_ctx, x, out);
        for (size_t i = first; i < out.size(); ++i)
            out[i].continuedHeader = level >= 0 ? m_continued[size_t(level)] : nullptr;
    };

    // headers of the groups that start at this row, outermost first; each
    // keeps with what follows it
    for (int g = startLevel; g < n; ++g) {
        if (groups[g]->newPage() && !m_firstRow) {
            Block marker;
            marker.newPageBefore = true;
            out.push_back(std::move(marker));
        }
        resetCalcs(g);
        render(groups[g]->header(), g - 1);
        if (!out.empty()) out.back().keepWithNext = true;
        m_continued[size_t(g)] = g > 0 ? m_continued[size_t(g) - 1] : nullptr;
        if (groups[g]->reprintHeader()) {
            auto repeated = std::make_shared<std::vector<Block>>();
            if (m_continued[size_t(g)]) *repeated = *m_continued[size_t(g)];
            RenderContext again = m_ctx;
            again.repeatedHeader = true;
            groups[g]->header()->renderBlocks(again, x, *repeated);
            m_continued[size_t(g)] = std::move(repeated);
        }
    }
    m_firstRow = false;

    for (size_t i = 0; i < m_calcs.size(); ++i)
        if (m_calcFirstRowLevel[i] < 0 || m_calcFirstRowLevel[i] >= startLevel) m_calcs[i]->accumulate(rows);
    const size_t beforeDetail = out.size();
    render(m_report.detail(), n - 1);
    // a header with nothing of its group under it in this row keeps with nothing
    if (out.size() == beforeDetail && !out.empty()) out.back().keepWithNext = false;

    // footers of the groups that end with this row, innermost first, while
    // this row is still current so that they show its values; they take the
    // last line of their group with them
    if (row + 1 >= rows.recordCount() && rows.canFetchMore()) rows.fetchMore();
    const bool last = row + 1 >= rows.recordCount();
    const int next = last ? 0 : breakLevel(row, row + 1);
    const size_t beforeFooters = out.size();
    for (int g = n - 1; g >= next; --g) {
        render(groups[g]->footer(), g);
        m_continued[size_t(g)] = nullptr;
    }
    if (last) {
        render(m_report.summary(), -1);
        m_finished = true;
    } else {
        m_pendingLevel = next;
        rows.next();
    }
    if (out.size() > beforeFooters) {
        for (size_t i = beforeFooters; i + 1 < out.size(); ++i) out[i].keepWithNext = true;
        if (beforeFooters > 0) out[beforeFooters - 1].keepWithNext = true;
        else if (!m_queue.empty()) m_queue.back().keepWithNext = true;
    }
    // a group kept together chains this row to the next one of the group
    const bool groupGoesOn = !last && next == n && n > 0 && groups[n - 1]->keepTogether();
    if (!out.empty()) out.back().keepWithNext = groupGoesOn;
    for (Block &b : out) m_queue.push_back(std::move(b));
}

size_t Producer::chainLength()
{
    // A block's keepWithNext is final once another block follows it: a later
    // row only ever chains the last block of the queue.
    for (size_t k = 0;; ++k) {
        while (m_queue.size() <= k + 1 && generate()) {}
        if (k >= m_queue.size()) return k;
        if (!m_queue[k].keepWithNext) return k + 1;
    }
}

void Producer::place(Page &page, Block &block, double x, double y)
{
    const int imageOffset = int(page.images.size());
    for (QImage &img : block.images) page.images.push_back(std::move(img));
    for (DrawCommand &c : block.commands) {
        c.rect.translate(x, y);
        if (c.kind == DrawCommand::Image) c.image += imageOffset;
        page.commands.push_back(std::move(c));
    }
    block.commands.clear();
    block.images.clear();
}

Block Producer::splitOff(Block &block, double height)
{
    // What starts above the cut prints now; the rest moves up to start the
    // next page. Nothing is drawn twice and nothing is dropped.
    Block first;
    first.height = height;
    first.images = block.images;
    std::vector<DrawCommand> rest;
    for (DrawCommand &c : block.commands) {
        if (c.rect.top() < height - kEpsilon) {
            first.commands.push_back(std::move(c));
        } else {
            c.rect.translate(0, -height);
            rest.push_back(std::move(c));
        }
    }
    block.commands = std::move(rest);
    block.height -= height;
    return first;
}

// Kept in one piece: the rules that place the body (chains kept together,
// first and last pairs, blocks cut at the bottom) all read and move the same
// page state, the header's height and the room above the footer.
Page Producer::nextPage()
{
    if (!m_started) start();
    Page page;
    if (m_blank) return page;

    const PageSetup &ps = m_report.pageSetup();
    ++m_ctx.pageNumber;
    double y = ps.marginTop;
    const double bottom = ps.pageHeight() - ps.marginBottom;

    std::vector<Block> header;
    m_report.pageHeader()->renderBlocks(m_ctx, ps.marginLeft, header);
    for (Block &b : header) {
        place(page, b, 0, y);
        y += b.height;
    }
    Band *footerBand = m_report.pageFooter();
    const double footerTop = bottom - (footerBand->isVisible() ? footerBand->height() : 0.0);
    const double bodyTop = y;
    auto heightOf = [](const std::shared_ptr<const std::vector<Block>> &blocks) {
        double h = 0;
        if (blocks)
            for (const Block &b : *blocks) h += b.height;
        return h;
    };

    bool placed = false;  // has the body of this page anything yet
    bool inChain = false;  // the block placed last keeps with the front one
    auto placeFront = [&] {
        Block &b = m_queue.front();
        placed = placed || !b.commands.empty() || b.height > 0;
        inChain = b.keepWithNext;
        place(page, b, 0, y);
        y += b.height;
        m_queue.pop_front();
    };
    for (;;) {
        const size_t chain = chainLength();
        if (chain == 0) break;
        Block &b = m_queue.front();
        if (b.newPageBefore && placed) break;
        b.newPageBefore = false;
        if (!placed && y == bodyTop && b.continuedHeader) {
            // this page continues a group: its header first, again
            std::vector<Block> again = *b.continuedHeader;
            for (Block &h : again) {
                place(page, h, 0, y);
                y += h.height;
            }
        }
        const double room = footerTop - y;
        double chainHeight = 0;
        for (size_t i = 0; i < chain; ++i) chainHeight += m_queue[i].height;
        if (chainHeight <= room + kEpsilon) {
            for (size_t i = 0; i < chain; ++i) placeFront();
            continue;
        }
        // the chain goes whole to the next page when it fits on one
        const double freshRoom = footerTop - bodyTop - heightOf(b.continuedHeader);
        if (placed && !inChain && chainHeight <= freshRoom + kEpsilon) break;
        // too long for any page: its blocks as they fit, its first two and its
        // last two on one page when they fit on one
        const bool pairs = chain > 1 && (!inChain || chain == 2);
        const double pair = b.height + (pairs ? m_queue[1].height : 0.0);
        if (pair <= room + kEpsilon || (b.height <= room + kEpsilon && (!placed || pair > freshRoom + kEpsilon))) {
            placeFront();
            continue;
        }
        if (placed) break;
        if (room <= kEpsilon) {
            // no page could hold any of it: it runs over the footer
            placeFront();
            continue;
        }
        // taller than a whole page body: cut it at the bottom of this page
        Block first = splitOff(b, room);
        place(page, first, 0, y);
        if (b.commands.empty()) m_queue.pop_front();
        break;
    }

    std::vector<Block> footer;
    footerBand->renderBlocks(m_ctx, ps.marginLeft, footer);
    double fy = footerTop;
    for (Block &b : footer) {
        place(page, b, 0, fy);
        fy += b.height;
    }
    return page;
}

} // namespace reporting
