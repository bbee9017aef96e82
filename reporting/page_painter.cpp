/*
 * Replays display-list commands in stored order, so a later command paints over an earlier one.
 * Positions are mapped from paper millimetres to device pixels by one scale and one origin, while
 * line weights and font sizes, held in points, get factors of their own derived from the same
 * scale. Painter state is saved before the first command and restored after the last, so the
 * caller gets its pen, font and hints back.
 */
#include "page_painter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace reporting {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

Qt::Alignment qtAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Right: return Qt::AlignRight;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

void drawCheckBox(QPainter &painter, const QRectF &r, QColor color, bool checked)
{
    // The square takes the shorter side of the rectangle: 40 by 24 px gives a 24 px box at the top
    // left, with a 2 px outline. Below 12 px the outline stays at 1 px.
    const double side = std::min(r.width(), r.height());
    const QRectF box(r.left(), r.top(), side, side);
    QPen pen(color);
    pen.setWidthF(std::max(1.0, side / 12.0));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (!checked) return;
    QPen tick(color);
    tick.setWidthF(std::max(1.0, side / 7.0));
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    const QPointF pts[3] = {
        {box.left() + side * 0.2, box.top() + side * 0.52},
        {box.left() + side * 0.42, box.top() + side * 0.75},
        {box.left() + side * 0.8, box.top() + side * 0.25},
    };
    painter.drawPolyline(pts, 3);
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double pxPerMm, QPointF originPx)
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // Qt turns a point size into pixels with the device's own dpi, so dividing by it here leaves
    // only the requested scale. At 96 dpi, 192 px per inch of paper gives 2, and a 10 pt font is
    // set at 20 pt.
    const double fontScale = pxPerMm * kMmPerInch / dpi;
    const double pxPerPoint = pxPerMm * kMmPerInch / kPointsPerInch;
    auto map = [&](const QRectF &mm) {
        return QRectF(originPx.x() + mm.left() * pxPerMm, originPx.y() + mm.top() * pxPerMm,
                      mm.width() * pxPerMm, mm.height() * pxPerMm);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The same font follows itself for runs of texts; scale it once per run.
    QFont lastFont;
    QFont scaledFont;
    // Without the flag, a first text whose font equals a default QFont would match lastFont and be
    // drawn unscaled.
    bool haveFont = false;
    for (const DrawCommand &c : page.commands) {
        switch (c.kind) {
        case DrawCommand::Text: {
            if (!haveFont || !(c.font == lastFont)) {
                lastFont = c.font;
                scaledFont = c.font;
                scaledFont.setPointSizeF(c.font.pointSizeF() * fontScale);
                haveFont = true;
            }
            painter.setFont(scaledFont);
            painter.setPen(QColor::fromRgba(c.color));
            painter.drawText(map(c.rect), int(qtAlignment(c.alignment) | Qt::AlignTop | Qt::TextDontClip
                                              | Qt::TextSingleLine),
                             c.text);
            break;
        }
        case DrawCommand::Line: {
            QPen pen(QColor::fromRgba(c.color));
            // Thin rules keep at least half a pixel; 0.75 pt at 96 px per inch is 1 px.
            pen.setWidthF(std::max(0.5, c.weight * pxPerPoint));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const QRectF r = map(c.rect);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case DrawCommand::Rect: {
            const QRectF r = map(c.rect);
            if (qAlpha(c.fill) != 0) painter.fillRect(r, QColor::fromRgba(c.fill));
            // A pen of width 0 would still draw a one-pixel line in Qt, hence the weight test.
            if (qAlpha(c.color) != 0 && c.weight > 0) {
                QPen pen(QColor::fromRgba(c.color));
                pen.setWidthF(c.weight * pxPerPoint);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case DrawCommand::Image:
            if (c.image >= 0 && size_t(c.image) < page.images.size())
                painter.drawImage(map(c.rect), page.images[size_t(c.image)]);
            break;
        case DrawCommand::CheckBox:
            drawCheckBox(painter, map(c.rect), QColor::fromRgba(c.color), c.checked);
            break;
        }
    }
    painter.restore();
}

} // namespace reporting
