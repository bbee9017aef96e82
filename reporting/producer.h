#pragma once
// Makes the pages of a report one at a time: walks the rows of the pipeline,
// renders the bands due at each row (group headers at a break, the detail,
// group footers before the next break, the summary at the end) into blocks,
// and lays the blocks on pages between the page header and the page footer.
// Internal to the reporting engine; Report drives it.

#include "block.h"

#include <QVariant>

#include <deque>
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
    int breakLevel(int rowA, int rowB) const;  // first group whose field differs
    QVariant breakValue(int row, int group) const;
    void resetCalcs(int group);  // the sums and counts that reset at this group
    static void place(Page &page, Block &block, double x, double y);
    static Block splitOff(Block &block, double height);

    Report &m_report;
    RenderContext m_ctx;
    std::deque<Block> m_queue;
    std::vector<DBCalc *> m_calcs;
    std::vector<int> m_breakColumns;
    bool m_started = false;
    bool m_blank = false;        // no rows: one blank page
    bool m_finished = false;     // every band has been rendered
    bool m_firstRow = true;
    int m_pendingLevel = 0;      // groups breaking before the current row
};

} // namespace reporting
