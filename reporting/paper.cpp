/*
 * Splits a page size into upright paper and an orientation: 297 x 210 mm becomes 210 x 297 paper
 * turned to landscape.
 */
#include "paper.h"

#include <QPageSize>

namespace reporting {

QPageLayout pageLayoutFor(const QSizeF &pageSizeMm)
{
    const double shortSide = std::min(pageSizeMm.width(), pageSizeMm.height());
    const double longSide = std::max(pageSizeMm.width(), pageSizeMm.height());
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // Equal sides count as portrait.
    const auto orientation =
        pageSizeMm.width() > pageSizeMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace reporting
