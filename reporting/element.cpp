/*
 * Gives elements their place in a band and renders those that print a text. The text comes from
 * the subclass, is split or wrapped into lines, and each line that isn't empty becomes one draw
 * command. Shrinking to fit applies only without word wrap, line by line.
 */
#include "element.h"

#include "band.h"
#include "text_metrics.h"

#include <algorithm>
#include <cmath>

namespace reporting {

// The band becomes the QObject parent and so deletes the element. band() casts that parent without
// a check, so an element must not be moved under another kind of object.
Element::Element(Band *band, const QString &name) : QObject(band)
{
    setObjectName(name);
}

Band *Element::band() const
{
    return static_cast<Band *>(parent());
}

TextElement::TextElement(Band *band, const QString &name)
    : Element(band, name), m_font(reportFont(QStringLiteral("Arial"), 10))
{
}

void TextElement::setFont(const QString &family, double pointSize, bool bold, bool italic)
{
    m_font = reportFont(family, pointSize, bold, italic);
}

void TextElement::setFontSize(double pointSize)
{
    m_font.setPointSizeF(pointSize);
}

void TextElement::setBold(bool on)
{
    m_font.setBold(on);
}

void TextElement::setItalic(bool on)
{
    m_font.setItalic(on);
}

QFont TextElement::fittedFont(const QString &line, double widthMm) const
{
    if (m_minimumFontSize <= 0 || textWidthMm(m_font, line) <= widthMm) return m_font;
    // the largest size in tenths of a point that fits, from the proportion down
    QFont f = m_font;
    double points = std::floor(m_font.pointSizeF() * widthMm / textWidthMm(m_font, line) * 10.0) / 10.0;
    for (;; points -= 0.1) {
        f.setPointSizeF(std::max(points, m_minimumFontSize));
        if (points <= m_minimumFontSize || textWidthMm(f, line) <= widthMm) return f;
    }
}

double TextElement::render(const RenderContext &ctx, Block &block, QPointF origin) const
{
    const QString text = textFor(ctx);
    const QRectF g = geometry();
    if (text.isEmpty()) return g.bottom();
    const double lineHeight = lineHeightMm(m_font);
    QStringList lines;
    if (m_wordWrap) lines = wrapText(text, m_font, g.width());
    else lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    double y = g.top();
    for (const QString &line : lines) {
        // An empty line draws nothing but still takes its height.
        if (!line.isEmpty()) {
            DrawCommand c;
            c.kind = DrawCommand::Text;
            c.alignment = m_alignment;
            c.color = m_color.rgba();
            c.font = m_wordWrap ? m_font : fittedFont(line, g.width());
            // A smaller font has a smaller ascent, so its box moves down by the difference to stay
            // on the baseline of the element's own font.
            const double baselineShift = ascentMm(m_font) - ascentMm(c.font);
            c.rect = QRectF(origin.x() + g.left(), origin.y() + y + baselineShift, g.width(), lineHeight);
            c.text = line;
            c.name = objectName();
            block.commands.push_back(std::move(c));
        }
        y += lineHeight;
    }
    // Only wrapped text grows its band; a single line keeps the designed height.
    return m_wordWrap ? std::max(g.bottom(), g.top() + lineHeight * double(lines.size())) : g.bottom();
}

} // namespace reporting
