/*
 * Renders the concrete elements: texts from fields, totals and page data, plus lines, shapes,
 * pictures and check boxes. The text kinds only supply a string, which the base class lays out;
 * the others push one draw command each, moved by the band's origin. They return their designed
 * bottom without that origin, so they don't make a band grow. Totals also keep state between
 * calls: they are reset, fed row by row, and print whatever has been added up by then.
 */
#include "elements.h"

#include "band.h"
#include "display_format.h"

#include "data/dataset.h"
#include "data/format_settings.h"

namespace reporting {

namespace {

const data::Field &fieldOf(const data::DataSet &rows, const QString &name)
{
    return *rows.fieldByName(name);  // throws data::DbError when the field is missing
}

QRectF shifted(const QRectF &r, QPointF origin)
{
    return r.translated(origin);
}

} // namespace

Label::Label(Band *band, const QString &name, const QString &text) : TextElement(band, name), m_text(text) {}

DBText::DBText(Band *band, const QString &name, const QString &dataField)
    : TextElement(band, name), m_dataField(dataField)
{
}

// A data set assigned to the element takes precedence over the one in the context. Without an open
// data set standing on a row the text is empty, and the field is not looked up.
QString DBText::textFor(const RenderContext &ctx) const
{
    const data::DataSet *rows = m_pipeline ? m_pipeline.data() : ctx.pipeline;
    if (!rows || !rows->active() || rows->recNo() < 0) return QString();
    const data::Field &f = fieldOf(*rows, m_dataField);
    return formatFieldValue(f.value(), f.dataType(), m_displayFormat);
}

DBCalc::DBCalc(Band *band, const QString &name, const QString &dataField, CalcType type)
    : TextElement(band, name), m_dataField(dataField), m_type(type)
{
}

// Clears both accumulators, whatever the type, so the next row starts a new total.
void DBCalc::reset()
{
    m_sum = 0;
    m_count = 0;
}

// Adds the row the data set stands on, so call it once for each row to be counted. For field
// values 5, NULL and 7, a Count on that field gives 2, and a Count without a field gives 3.
void DBCalc::accumulate(const data::DataSet &rows)
{
    if (m_type == Count) {
        if (m_dataField.isEmpty() || !fieldOf(rows, m_dataField).isNull()) ++m_count;
    } else {
        // Types other than Count are summed, so these need a field name that exists.
        m_sum += fieldOf(rows, m_dataField).asFloat();
    }
}

// Shows the running total, so the text depends on which rows were accumulated before the band
// prints.
QString DBCalc::textFor(const RenderContext &) const
{
    if (m_type == Count)
        return m_displayFormat.isEmpty() ? QString::number(m_count) : formatFloat(m_displayFormat, double(m_count));
    return formatFloat(m_displayFormat, m_sum);
}

SystemVariable::SystemVariable(Band *band, const QString &name, VarType type)
    : TextElement(band, name), m_type(type)
{
}

// The page number is read from the context at render time; the other case prints the production's
// start time, the same on each page.
QString SystemVariable::textFor(const RenderContext &ctx) const
{
    if (m_type == PageNumber) return QString::number(ctx.pageNumber);
    return data::formatDateTime(m_displayFormat, ctx.printDateTime);
}

Line::Line(Band *band, const QString &name) : Element(band, name) {}

double Line::render(const RenderContext &, Block &block, QPointF origin) const
{
    const QRectF g = shifted(geometry(), origin);
    QLineF l;
    // The element's box only positions the line; one of its four edges is drawn.
    switch (m_position) {
    case Top: l = QLineF(g.topLeft(), g.topRight()); break;
    case Bottom: l = QLineF(g.bottomLeft(), g.bottomRight()); break;
    case Left: l = QLineF(g.topLeft(), g.bottomLeft()); break;
    case Right: l = QLineF(g.topRight(), g.bottomRight()); break;
    }
    DrawCommand c;
    c.kind = DrawCommand::Line;
    c.color = m_color.rgba();
    c.weight = float(m_weight);
    c.rect = QRectF(l.p1(), l.p2());
    c.name = objectName();
    block.commands.push_back(std::move(c));
    return geometry().bottom();
}

Shape::Shape(Band *band, const QString &name) : Element(band, name) {}

double Shape::render(const RenderContext &, Block &block, QPointF origin) const
{
    DrawCommand c;
    c.kind = DrawCommand::Rect;
    // A colour that was not set becomes 0, which is fully transparent, so fill and outline can be
    // left out independently.
    c.fill = m_fill.isValid() ? m_fill.rgba() : 0;
    c.color = m_outline.isValid() ? m_outline.rgba() : 0;
    c.weight = float(m_outlineWeight);
    c.rect = shifted(geometry(), origin);
    c.name = objectName();
    block.commands.push_back(std::move(c));
    return geometry().bottom();
}

Image::Image(Band *band, const QString &name) : Element(band, name) {}

// Fits the picture to the box by stretching or by cropping, then places it. Without a picture
// nothing is drawn, though the element keeps its height.
double Image::render(const RenderContext &, Block &block, QPointF origin) const
{
    if (m_picture.isNull()) return geometry().bottom();
    const QRectF box = shifted(geometry(), origin);
    QImage picture = m_picture;
    QSizeF size;
    if (m_stretch) {
        size = box.size();
        if (m_keepAspect) {
            // The largest size of the same proportions inside the box: 400 x 200 pixels in 30 x 30
            // mm become 30 x 15 mm.
            size = QSizeF(picture.width(), picture.height()).scaled(box.size(), Qt::KeepAspectRatio);
        }
    } else {
        // its own size, from its resolution (96 dpi when it has none), cut to the box
        auto mmPerPx = [](int dotsPerMeter) { return dotsPerMeter > 0 ? 1000.0 / dotsPerMeter : 25.4 / 96.0; };
        const double sx = mmPerPx(picture.dotsPerMeterX());
        const double sy = mmPerPx(picture.dotsPerMeterY());
        size = QSizeF(picture.width() * sx, picture.height() * sy);
        if (size.width() > box.width() || size.height() > box.height()) {
            const double w = std::min(size.width(), box.width());
            const double h = std::min(size.height(), box.height());
            // Converts the visible millimetres back to pixels, at least one. A picture 200 pixels
            // wide without a resolution measures 52.9 mm; a 20 mm box keeps 75 pixels, starting at
            // pixel 62 when centred and at 0 otherwise.
            const int pw = std::max(1, int(w / sx));
            const int ph = std::max(1, int(h / sy));
            const int px = m_center ? (picture.width() - pw) / 2 : 0;
            const int py = m_center ? (picture.height() - ph) / 2 : 0;
            picture = picture.copy(px, py, pw, ph);
            size = QSizeF(w, h);
        }
    }
    // Starts at the box's corner; centring shares out the space left over, 7.5 mm above and below
    // for a 15 mm high picture in a 30 mm box.
    QPointF topLeft = box.topLeft();
    if (m_center)
        topLeft += QPointF((box.width() - size.width()) / 2.0, (box.height() - size.height()) / 2.0);
    DrawCommand c;
    c.kind = DrawCommand::Image;
    c.rect = QRectF(topLeft, size);
    // The command holds an index into this block's own image list, so the two must stay together
    // if commands are moved to another block.
    c.image = block.addImage(picture);
    c.name = objectName();
    block.commands.push_back(std::move(c));
    return geometry().bottom();
}

CheckBox::CheckBox(Band *band, const QString &name) : Element(band, name) {}

double CheckBox::render(const RenderContext &, Block &block, QPointF origin) const
{
    DrawCommand c;
    c.kind = DrawCommand::CheckBox;
    c.checked = m_checked;
    c.color = m_color.rgba();
    c.rect = shifted(geometry(), origin);
    c.name = objectName();
    block.commands.push_back(std::move(c));
    return geometry().bottom();
}

} // namespace reporting
