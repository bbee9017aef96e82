/*
 * Runs a nested data set once from its first row to its end and appends the blocks of three bands
 * to the caller's list, keeping the calculations of all three in step with the rows.
 */
#include "sub_report.h"

#include "band.h"
#include "elements.h"

#include "data/dataset.h"

namespace reporting {

SubReport::SubReport(Band *band, const QString &name)
    : Element(band, name),
      m_title(new Band(Band::Title, this, name + QStringLiteral("Title"))),
      m_detail(new Band(Band::Detail, this, name + QStringLiteral("Detail"))),
      m_summary(new Band(Band::Summary, this, name + QStringLiteral("Summary")))
{
}

void SubReport::renderBlocks(const RenderContext &parent, double xOffset, std::vector<Block> &out)
{
    data::DataSet *rows = m_pipeline;
    if (!rows || !rows->active()) return;
    if (rows->isEmpty() && rows->canFetchMore()) rows->fetchMore();
    if (rows->isEmpty()) return;

    // A copy, so the nested rows replace the pipeline for these bands only.
    RenderContext ctx = parent;
    ctx.pipeline = rows;
    const double x = xOffset + left();
    QList<DBCalc *> calcs;
    for (Band *b : {m_title, m_detail, m_summary}) calcs += b->calcs();
    for (DBCalc *c : calcs) c->reset();

    rows->first();
    m_title->renderBlocks(ctx, x, out);
    while (!rows->eof()) {
        // Accumulated before the row prints, so a running total already includes it.
        for (DBCalc *c : calcs) c->accumulate(*rows);
        m_detail->renderBlocks(ctx, x, out);
        rows->next();
    }
    m_summary->renderBlocks(ctx, x, out);
}

} // namespace reporting
