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
    for (Group *g : m_report.groups()) m_breakColumns.push_back(rows->fieldByName(g->breakField())->index());

    QList<Band *> bands{m_report.pageHeader(), m_report.detail(), m_report.summary(), m_report.pageFooter()};
    for (Group *g : m_report.groups()) bands << g->header() << g->footer();
    for (Band *b : bands)
        for (DBCalc *c : b->calcs()) m_calcs.push_back(c);
    for (DBCalc *c : m_calcs) c->reset();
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

QVariant Producer::breakValue(int row, int group) const
{
    return m_ctx.pipeline->value(row, m_breakColumns[size_t(group)]);
}

int Producer::breakLevel(int rowA, int rowB) const
{
    const int n = int(m_breakColumns.size());
    for (int g = 0; g < n; ++g)
        if (breakValue(rowA, g) != breakValue(rowB, g)) return g;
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
    std::vector<Block> out;

    // headers of the groups that start at this row, outermost first
    for (int g = m_firstRow ? 0 : m_pendingLevel; g < n; ++g) {
        if (groups[g]->newPage() && !m_firstRow) {
            Block marker;
            marker.newPageBefore = true;
            out.push_back(std::move(marker));
        }
        resetCalcs(g);
        groups[g]->header()->renderBlocks(m_ctx, x, out);
    }
    m_firstRow = false;

    for (DBCalc *c : m_calcs) c->accumulate(rows);
    m_report.detail()->renderBlocks(m_ctx, x, out);

    // footers of the groups that end with this row, innermost first, while
    // this row is still current so that they show its values
    if (row + 1 >= rows.recordCount() && rows.canFetchMore()) rows.fetchMore();
    const bool last = row + 1 >= rows.recordCount();
    const int next = last ? 0 : breakLevel(row, row + 1);
    for (int g = n - 1; g >= next; --g) groups[g]->footer()->renderBlocks(m_ctx, x, out);
    if (last) {
        m_report.summary()->renderBlocks(m_ctx, x, out);
        m_finished = true;
    } else {
        m_pendingLevel = next;
        rows.next();
    }
    for (Block &b : out) m_queue.push_back(std::move(b));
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

    bool placed = false;  // has the body of this page anything yet
    for (;;) {
        while (m_queue.empty() && generate()) {}
        if (m_queue.empty()) break;
        Block &b = m_queue.front();
        if (b.newPageBefore && placed) break;
        b.newPageBefore = false;
        const double room = footerTop - y;
        if (b.height <= room + kEpsilon || (!placed && room <= kEpsilon)) {
            // it fits, or no page could hold any of it: it runs over the footer
            const bool drawsSomething = !b.commands.empty() || b.height > 0;
            place(page, b, 0, y);
            y += b.height;
            placed = placed || drawsSomething;
            m_queue.pop_front();
            continue;
        }
        if (placed) break;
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
