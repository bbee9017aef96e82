#pragma once
// Replays a page's display list on any QPainter (screen, printer, PDF) at a
// given scale. Part of the reporting layer's devices.

#include "page.h"

#include <QPointF>

class QPainter;

namespace reporting {

// Draws `page` with its top-left paper corner at `originPx` (device pixels),
// `pxPerMm` device pixels to the millimetre. Fonts are sized so that a report
// point stays a point of paper at that scale on the painter's device.
void paintPage(QPainter &painter, const Page &page, double pxPerMm, QPointF originPx = {});

} // namespace reporting
