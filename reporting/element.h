#pragma once
// Base of the printable elements of a band (labels, data texts, totals, lines,
// shapes, images, check boxes, sub-reports): a named object with a position in
// millimetres inside its band that renders itself into a block. Reporting engine.

#include "block.h"
#include "page.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRectF>

namespace reporting {

class Band;

class Element : public QObject {
    Q_OBJECT
public:
    // The element belongs to `band`, which owns it.
    Element(Band *band, const QString &name);

    Band *band() const;

    QRectF geometry() const { return m_geometry; }
    void setGeometry(const QRectF &mm) { m_geometry = mm; }
    void setGeometry(double left, double top, double width, double height)
    {
        m_geometry = QRectF(left, top, width, height);
    }
    double left() const { return m_geometry.left(); }
    double top() const { return m_geometry.top(); }
    double width() const { return m_geometry.width(); }
    double height() const { return m_geometry.height(); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    // Draws the element with its band's top-left corner at `origin` (mm) and
    // returns the lowest point it drew, relative to the band's top.
    virtual double render(const RenderContext &ctx, Block &block, QPointF origin) const = 0;

private:
    QRectF m_geometry;
    bool m_visible = true;
};

// An element that prints one text: font, colour, alignment and word wrap.
class TextElement : public Element {
    Q_OBJECT
public:
    TextElement(Band *band, const QString &name);

    QFont font() const { return m_font; }
    void setFont(const QFont &f) { m_font = f; }
    // Family, size in points, bold, italic; the family "Arial" by default.
    void setFont(const QString &family, double pointSize, bool bold = false, bool italic = false);
    void setFontSize(double pointSize);
    void setBold(bool on);
    void setItalic(bool on);

    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment a) { m_alignment = a; }
    // Breaks the text into lines within the element's width; the band grows
    // when the lines need more height than the element has.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    // A line wider than the element prints in a smaller font that fits, on the
    // same baseline, but never below this size (0: always in its own font).
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double points) { m_minimumFontSize = points; }

    // The text as it would print now.
    virtual QString textFor(const RenderContext &ctx) const = 0;

    double render(const RenderContext &ctx, Block &block, QPointF origin) const override;

private:
    QFont fittedFont(const QString &line, double widthMm) const;

    QFont m_font;
    QColor m_color = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_wordWrap = false;
    double m_minimumFontSize = 0;
};

} // namespace reporting
