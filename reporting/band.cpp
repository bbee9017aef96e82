/*
 * Turns a designed band into blocks, appended to the caller's list from top to bottom. Sub-reports
 * split the band: ordinary elements are rendered into the segment their top edge falls in, and a
 * visible sub-report adds its own blocks between two segments. Elements and calcs are found as
 * direct QObject children, so parentage alone decides what belongs to a band.
 */
#include "band.h"

#include "elements.h"
#include "report.h"
#include "sub_report.h"

#include <algorithm>

namespace reporting {

Band::Band(Kind kind, QObject *owner, const QString &name) : QObject(owner), m_kind(kind)
{
    setObjectName(name);
}

QList<Element *> Band::elements() const
{
    return findChildren<Element *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<DBCalc *> Band::calcs() const
{
    return findChildren<DBCalc *>(QString(), Qt::FindDirectChildrenOnly);
}

void Band::renderBlocks(const RenderContext &ctx, double xOffset, std::vector<Block> &out)
{
    // Runs before the visibility test and before the elements are collected, so the hook can still
    // show or hide the band and its elements for this print.
    if (m_beforePrint) m_beforePrint();
    if (!m_visible) return;

    // Sub-reports cut the band into segments: what stands above each one, the
    // sub-report's own blocks in place of its designed area, and the rest.
    QList<SubReport *> subs;
    QList<Element *> others;
    for (Element *e : elements()) {
        // A hidden sub-report is collected too: it still cuts the band, and only its own blocks
        // are left out.
        if (auto *s = qobject_cast<SubReport *>(e)) subs << s;
        else if (e->isVisible()) others << e;
    }
    std::stable_sort(subs.begin(), subs.end(), [](SubReport *a, SubReport *b) { return a->top() < b->top(); });

    // In a band 100 high with a sub-report from 30 to 60, the starts are {0, 60}: the segments
    // cover 0 to 30 and 60 to 100, and an element with its top at 40 goes to the first. The max
    // keeps the starts in ascending order when sub-reports overlap.
    std::vector<double> segStart{0.0};
    for (SubReport *s : subs) segStart.push_back(std::max(segStart.back(), s->geometry().bottom()));
    auto segmentOf = [&](double top) {
        size_t k = 0;
        while (k + 1 < segStart.size() && segStart[k + 1] <= top) ++k;
        return k;
    };

    const size_t first = out.size();
    for (size_t k = 0; k < segStart.size(); ++k) {
        const double start = segStart[k];
        const double end = k < size_t(subs.size()) ? std::max(start, subs[int(k)]->top()) : std::max(start, m_height);
        Block block;
        double bottom = end;
        for (Element *e : others) {
            if (segmentOf(e->top()) != k) continue;
            bottom = std::max(bottom, e->render(ctx, block, QPointF(xOffset, -start)));
        }
        // At least the designed height of the segment, and more when an element's rendered bottom
        // reaches below it.
        block.height = bottom - start;
        if (!block.isEmpty()) out.push_back(std::move(block));
        if (k < size_t(subs.size()) && subs[int(k)]->isVisible()) subs[int(k)]->renderBlocks(ctx, xOffset, out);
    }
    // Chains the blocks added by this call, those of sub-reports included. Starting at first
    // leaves earlier bands' blocks alone, and the last block stays free to part from what follows.
    for (size_t i = first; i + 1 < out.size(); ++i) out[i].keepWithNext = true;
}

Group::Group(Report *report, const QString &name, const QString &breakField)
    : QObject(report),
      m_breakFields{breakField},
      m_header(new Band(Band::GroupHeader, this, name + QStringLiteral("Header"))),
      m_footer(new Band(Band::GroupFooter, this, name + QStringLiteral("Footer")))
{
    setObjectName(name);
}

} // namespace reporting
