#pragma once
// Paper of the reporting layer's output devices: a page layout (paper size
// and orientation, no margins) for a page size in millimetres.

#include <QPageLayout>
#include <QSizeF>

namespace reporting {

// A4 and the other standard sizes are recognised by their measures; the
// orientation follows the longer side. The margins are zero: pages carry
// their own.
QPageLayout pageLayoutFor(const QSizeF &pageSizeMm);

} // namespace reporting
