/*
 * Builds a white band with a toolbar row, makes toolbar buttons and draws icons in code.
 * createWhiteBand creates the band's frames once and BandPanel places them by hand on each resize,
 * while a box layout handles only the items inside the toolbar. Icons go from glyphIcon through
 * drawnIcon, which has drawGlyph paint the same logical coordinates once per pixel ratio. Colours
 * are set on a copy of the widget's own palette, so paintWhite and setTextColor can both be
 * applied to one widget.
 */
#include "house_style.h"

#include "framework/SpeedButton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>

namespace framework {

namespace {

constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;

// Lays out its three parts the way they are anchored: the white strip at the
// top, the toolbar under it, the line along the bottom edge.
class BandPanel : public QFrame {
public:
    using QFrame::QFrame;
    // The parts belong to the panel as its Qt children, not through these pointers. resizeEvent
    // uses them unchecked, so all three must be set before the first resize event arrives;
    // createWhiteBand does so before it returns.
    QWidget *top = nullptr;
    QWidget *toolBar = nullptr;
    QWidget *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        top->setGeometry(0, 0, width(), kTopStripHeight);
        toolBar->setGeometry(0, kTopStripHeight, width(), kToolBarHeight);
        // Measured from the bottom, not stacked under the toolbar: in a band 37 high the line
        // starts at 34, while the toolbar covers 5 to 34, so the two share one pixel row.
        bevel->setGeometry(0, height() - kBevelHeight, width(), kBevelHeight);
    }
};

} // namespace

void paintWhite(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    // A child widget normally lets its parent's background show through; without this flag the
    // white in the palette would not be painted.
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget *w, const QColor &color)
{
    // A disabled control keeps the greyed text of the application's palette,
    // so that it does not look as if it could be clicked.
    const QPalette app = QApplication::palette();
    QPalette pal = w->palette();
    // Labels take their text colour from WindowText and buttons from ButtonText, so setting both
    // serves either kind of widget.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, color);
        pal.setColor(QPalette::Inactive, role, color);
        pal.setColor(QPalette::Disabled, role, app.color(QPalette::Disabled, role));
    }
    w->setPalette(pal);
}

WhiteBand createWhiteBand(QWidget *parent, const QString &panel, const QString &topStrip, const QString &toolBar,
                          const QString &bevel)
{
    auto *band = new BandPanel(parent);
    band->setObjectName(panel);
    band->setFixedHeight(kBandHeight);
    paintWhite(band);
    band->top = new QFrame(band);
    band->top->setObjectName(topStrip);
    paintWhite(band->top);
    band->toolBar = new QFrame(band);
    band->toolBar->setObjectName(toolBar);
    paintWhite(band->toolBar);
    auto *row = new QHBoxLayout(band->toolBar);
    // Leaves 26 of the toolbar's 30 pixels for the height of an item.
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Created after the toolbar, so it is stacked above it and stays visible in the row where they
    // overlap.
    auto *line = new QFrame(band);
    line->setObjectName(bevel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    band->bevel = line;
    return {band, static_cast<QFrame *>(band->top), static_cast<QFrame *>(band->toolBar), line, row};
}

QIcon drawnIcon(int side, const std::function<void(QPainter &)> &paint)
{
    QIcon icon;
    for (int ratio : {1, 2, 3}) {
        // With a side of 16 the pixmaps are 16, 32 and 48 device pixels wide, yet `paint` works in
        // 0 to 16 on each, because the device pixel ratio scales the painter.
        QPixmap pm(side * ratio, side * ratio);
        pm.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so it is cleared before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

namespace {

// A page-turning arrow at `x`, pointing left or right.
void drawArrow(QPainter &p, double s, double x, bool left)
{
    // `x` is the left edge for both directions. With s = 20 and x = 6 the left arrow has its tip
    // at (6, 10) and its back edge at 13, running from 4 to 16.
    QPainterPath path;
    if (left) {
        path.moveTo(x, s * 0.5);
        path.lineTo(x + s * 0.35, s * 0.2);
        path.lineTo(x + s * 0.35, s * 0.8);
    } else {
        path.moveTo(x + s * 0.35, s * 0.5);
        path.lineTo(x, s * 0.2);
        path.lineTo(x, s * 0.8);
    }
    path.closeSubpath();
    p.fillPath(path, kNavy);
}

// A sheet with a folded corner and three lines of text.
void drawSheet(QPainter &p, double s)
{
    QPainterPath sheet;
    sheet.moveTo(s * 0.22, s * 0.1);
    sheet.lineTo(s * 0.6, s * 0.1);
    sheet.lineTo(s * 0.78, s * 0.28);
    sheet.lineTo(s * 0.78, s * 0.9);
    sheet.lineTo(s * 0.22, s * 0.9);
    sheet.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(QPen(kNavy, 1.5));
    for (double y : {0.45, 0.58, 0.71}) p.drawLine(QPointF(s * 0.32, s * y), QPointF(s * 0.68, s * y));
}

// Positions are fractions of `s`, so a picture keeps its proportions at any size, though some pen
// widths are fixed. Later shapes cover earlier ones, so the order within a case matters. A value
// without a case would leave the icon transparent.
void drawGlyph(QPainter &p, Glyph kind, double s)
{
    switch (kind) {
    case Glyph::Close:
        p.setPen(QPen(QColor(160, 0, 0), s * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        break;
    case Glyph::Print:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.3));
        // The grey body covers the lower edge of the paper behind it, and the sheet drawn next
        // covers the body's lower part.
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.4, s * 0.76, s * 0.32), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.3, s * 0.62, s * 0.4, s * 0.24));
        break;
    case Glyph::First:
        p.fillRect(QRectF(s * 0.2, s * 0.2, s * 0.1, s * 0.6), kNavy);
        drawArrow(p, s, s * 0.33, true);
        break;
    case Glyph::Prior:
        drawArrow(p, s, s * 0.3, true);
        break;
    case Glyph::Next:
        drawArrow(p, s, s * 0.35, false);
        break;
    case Glyph::Last:
        drawArrow(p, s, s * 0.32, false);
        p.fillRect(QRectF(s * 0.7, s * 0.2, s * 0.1, s * 0.6), kNavy);
        break;
    case Glyph::File:
        drawSheet(p, s);
        break;
    case Glyph::Mail:
        p.setPen(QPen(kNavy, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.12, s * 0.25, s * 0.76, s * 0.5));
        p.drawLine(QPointF(s * 0.12, s * 0.25), QPointF(s * 0.5, s * 0.55));
        p.drawLine(QPointF(s * 0.88, s * 0.25), QPointF(s * 0.5, s * 0.55));
        break;
    case Glyph::Pages:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        for (double y : {0.1, 0.4, 0.7}) p.drawRect(QRectF(s * 0.32, s * y, s * 0.36, s * 0.22));
        p.fillRect(QRectF(s * 0.32, s * 0.4, s * 0.36, s * 0.22), kNavy);
        break;
    case Glyph::Find:  // a magnifying glass
        p.setPen(QPen(kNavy, s * 0.1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.45, s * 0.45));
        p.setPen(QPen(kNavy, s * 0.14, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.55, s * 0.55), QPointF(s * 0.85, s * 0.85));
        break;
    }
}

} // namespace

QIcon glyphIcon(Glyph kind, int side)
{
    return drawnIcon(side, [kind, side](QPainter &p) { drawGlyph(p, kind, side); });
}

TSpeedButton *toolBarButton(QWidget *parent, const QString &name, const QString &caption, QSize size,
                            const QString &hint)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setFixedSize(size);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    setTextColor(b, kNavy);
    return b;
}

} // namespace framework
