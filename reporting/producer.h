#pragma once
// Makes the pages of a report one at a time: walks the rows of the pipeline,
// renders the bands due at each row (group headers at a break, the detail,
// group footers before the next break, the summary at the end) into blocks,
// and lays the blocks on pages between the page header and the page footer.
// Blocks chained by keepWithNext go to a page together when they fit on one:
// a group header with the first line of its group, a band with its
// sub-reports, the last line of a group with the footers after it. A page that
// continues a group whose header is reprinted starts with that header.
// Internal to the reporting engine; Report drives it.

#include "block.h"

#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

namespace reporting {

class DBCalc;
class Report;

class Producer {
public:
    explicit Producer(Report &report);

    // Whether another page is due (the first call starts the run).
    bool hasMore();
    // The next page; call only while hasMore().
    Page nextPage();

private:
    void start();
    // Renders the bands of the next row (or the end of the run) into the queue;
    // false once everything has been rendered.
    bool generate();
    void processRow();
    int breakLevel(int rowA, int rowB) const;  // first group whose fields differ
    void resetCalcs(int group);  // the sums and counts that reset at this group
    // The number of blocks at the front of the queue that keep together (0
    // when nothing is left), rendering rows until the chain's end is final.
    size_t chainLength();
    static void place(Page &page, Block &block, double x, double y);
    static Block splitOff(Block &block, double height);

    Report &m_report;
    RenderContext m_ctx;
    std::deque<Block> m_queue;
    std::vector<DBCalc *> m_calcs;
    std::vector<int> m_calcFirstRowLevel;        // per calc: the group whose first rows it takes, or -1
    std::vector<std::vector<int>> m_breakColumns;  // per group
    // Per open group: what a page that continues it prints first (its header
    // again, after those of the groups around it), or null.
    std::vector<std::shared_ptr<const std::vector<Block>>> m_continued;
    bool m_started = false;
    bool m_blank = false;        // no rows: one blank page
    bool m_finished = false;     // every band has been rendered
    bool m_firstRow = true;
    int m_pendingLevel = 0;      // groups breaking before the current row
};

} // namespace reporting
