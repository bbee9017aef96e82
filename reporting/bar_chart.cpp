/*
 * Turns labelled values into a stacked column chart made of plain rectangle, line and text
 * commands pushed into a Block. Rendering first finds how high and low the stacks reach, rounds
 * that to an axis, then measures the axis marks and the legend, because the plot gets only the
 * space they leave. Drawing follows in paint order: grid and marks, columns with category labels,
 * the two axis lines over them, and the legend last. The legend routine serves both passes, so the
 * space reserved and the rows drawn come from the same layout.
 */
#include "bar_chart.h"

#include "display_format.h"
#include "text_metrics.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace reporting {

namespace {

constexpr double kGapMm = 1.0;     // between the axis marks and the plot, the plot and its labels
constexpr double kBarShare = 0.7;  // of a category's slot, the rest is the gap between columns
const QRgb kGridColor = qRgb(0xc8, 0xc8, 0xc8);

// A series shorter than the category list, or a NaN or infinite value, counts as 0, which keeps
// such values out of the axis range and the coordinates.
double valueAt(const BarChart::Series &s, int i)
{
    return i < s.values.size() && std::isfinite(s.values[i]) ? s.values[i] : 0.0;
}

// The lowest and highest points of the stacked columns.
std::pair<double, double> extent(const QList<BarChart::Series> &series, int categories)
{
    // Both ends start at 0, so low <= 0 <= high whatever the data. Positive and negative values
    // are summed apart: 5, -3 and 2 in one category reach up to 7 and down to -3.
    double low = 0, high = 0;
    for (int i = 0; i < categories; ++i) {
        double up = 0, down = 0;
        for (const BarChart::Series &s : series) {
            const double v = valueAt(s, i);
            (v >= 0 ? up : down) += v;
        }
        high = std::max(high, up);
        low = std::min(low, down);
    }
    return {low, high};
}

// Draws into one block, each command named after the chart.
class Drawer {
public:
    // Keeps a reference to the block, so the drawer must not outlive it.
    Drawer(Block &block, const QString &name, const QFont &font) : m_block(block), m_name(name), m_font(font) {}

    void rect(const QRectF &r, QRgb fill)
    {
        DrawCommand c;
        c.kind = DrawCommand::Rect;
        c.fill = fill;
        c.color = 0;  // no outline
        c.rect = r;
        push(std::move(c));
    }
    void line(QPointF from, QPointF to, QRgb color, double weight)
    {
        DrawCommand c;
        c.kind = DrawCommand::Line;
        c.color = color;
        c.weight = float(weight);
        // For a line the rectangle only carries the two end points as its corners; a horizontal
        // rule has zero height.
        c.rect = QRectF(from, to);
        push(std::move(c));
    }
    // A text in its box, its line centred on `middleY`.
    void text(const QString &t, double left, double width, double middleY, TextAlignment alignment)
    {
        DrawCommand c;
        c.kind = DrawCommand::Text;
        c.alignment = alignment;
        c.font = m_font;
        c.color = qRgb(0, 0, 0);
        // The box is exactly one line high, so centring the box on middleY centres the text.
        const double h = lineHeightMm(m_font);
        c.rect = QRectF(left, middleY - h / 2, width, h);
        c.text = t;
        push(std::move(c));
    }

private:
    void push(DrawCommand c)
    {
        c.name = m_name;
        m_block.commands.push_back(std::move(c));
    }

    Block &m_block;
    QString m_name;
    QFont m_font;
};

// Legend entries laid out in rows under the plot; returns the rows' height.
double legend(Drawer *draw, const QList<BarChart::Series> &series, const QFont &font, const QRectF &box)
{
    // A single series needs no legend; the 0 also tells the caller to reserve no gap for one.
    if (series.size() < 2) return 0;
    const double lineH = lineHeightMm(font);
    const double swatch = 0.8 * lineH;  // a legend entry's colour square
    double x = box.left(), y = box.top() + lineH / 2;
    for (const BarChart::Series &s : series) {
        const double w = swatch + kGapMm + textWidthMm(font, s.name) + 3 * kGapMm;
        // Wraps only when the row already holds an entry, so one wider than the box still gets a
        // row of its own instead of leaving an empty row before it.
        if (x > box.left() && x + w > box.right()) {
            x = box.left();
            y += lineH;
        }
        // With a null drawer the loop only measures. The measuring and the drawing call must pass
        // the same left edge and width, or the rows would wrap differently from the height
        // reserved.
        if (draw) {
            draw->rect(QRectF(x, y - swatch / 2, swatch, swatch), s.color.rgba());
            draw->text(s.name, x + swatch + kGapMm, w - swatch - kGapMm, y, TextAlignment::Left);
        }
        x += w;
    }
    return y + lineH / 2 - box.top();
}

} // namespace

BarChart::BarChart(Band *band, const QString &name) : Element(band, name) {}

// Aims at about five steps and rounds their size up to 1, 2, 5 or 10 times a power of ten, then
// moves both ends outwards to whole steps. For -30 to 100 the raw step is 26, the magnitude 10 and
// the step 50, giving an axis from -50 to 100 in 3 steps.
BarChart::Axis BarChart::axisFor(double low, double high)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // With nothing but zeros the range would be empty, and both the logarithm here and the
    // division in yOf need a positive one.
    if (high - low <= 0) high = 1;
    const double raw = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (const double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    Axis a;
    a.step = step;
    // The small tolerance keeps a quotient that floating point left a hair past a whole number
    // from adding an empty step.
    a.low = std::floor(low / step + 1e-9) * step;
    a.high = std::ceil(high / step - 1e-9) * step;
    a.steps = std::max(1, int(std::lround((a.high - a.low) / step)));
    return a;
}

double BarChart::render(const RenderContext &, Block &block, QPointF origin) const
{
    const QRectF g = geometry().translated(origin);
    const int n = int(m_categories.size());
    if (n == 0 || m_series.isEmpty()) return geometry().bottom();
    const QFont font = reportFont(QStringLiteral("Arial"), m_fontSize);
    const double lineH = lineHeightMm(font);
    const auto [low, high] = extent(m_series, n);
    const Axis axis = axisFor(low, high);

    // Measured with the same format and values as the marks drawn later, so the widest one sets
    // the plot's left edge.
    double markWidth = 0;
    for (int i = 0; i <= axis.steps; ++i)
        markWidth = std::max(markWidth, textWidthMm(font, formatFloat(m_displayFormat, axis.low + i * axis.step)));
    // The plot: right of the axis marks, above the category labels and the
    // legend, which runs under the plot's width.
    const double plotLeft = g.left() + markWidth + kGapMm;
    const double legendH = legend(nullptr, m_series, font, QRectF(plotLeft, 0, g.right() - plotLeft, 0));
    // Half a line stays free at the top because the highest mark is centred on the plot's upper
    // edge. Below go one line of category labels and, if there is a legend, its rows, which then
    // end at the element's bottom.
    const QRectF area(QPointF(plotLeft, g.top() + lineH / 2),
                      QPointF(g.right(), g.bottom() - lineH - kGapMm - (legendH > 0 ? legendH + kGapMm : 0)));
    // An element too small for its marks and labels draws nothing but still reports its designed
    // bottom.
    if (area.height() <= 0 || area.width() <= 0) return geometry().bottom();
    const auto yOf = [&](double v) { return area.bottom() - (v - axis.low) / (axis.high - axis.low) * area.height(); };

    Drawer draw(block, objectName(), font);
    for (int i = 0; i <= axis.steps; ++i) {
        const double v = axis.low + i * axis.step;
        const double y = yOf(v);
        draw.line({area.left(), y}, {area.right(), y}, kGridColor, 0.25);
        draw.text(formatFloat(m_displayFormat, v), g.left(), markWidth, y, TextAlignment::Right);
    }

    const double slot = area.width() / n;
    // The widest label decides how many are skipped: at 24 mm plus the 1 mm gap over 10 mm slots,
    // 2.5 rounds up and every third label prints.
    double labelWidth = 0;
    for (const QString &c : m_categories) labelWidth = std::max(labelWidth, textWidthMm(font, c));
    // Every k-th label, so that none covers its neighbour.
    const int every = std::max(1, int(std::ceil((labelWidth + kGapMm) / slot)));
    for (int i = 0; i < n; ++i) {
        // Centres the column in its slot: a 10 mm slot leaves 1.5 mm on each side of a 7 mm
        // column.
        const double x = area.left() + i * slot + slot * (1 - kBarShare) / 2;
        double up = 0, down = 0;
        for (const Series &s : m_series) {
            const double v = valueAt(s, i);
            if (v == 0) continue;
            // Positive values stack upwards from zero and negative ones downwards, each from its
            // own running base, matching the sums in extent.
            double &base = v > 0 ? up : down;
            const double top = yOf(base + v), bottom = yOf(base);
            // For a negative value the new end lies lower on the page than the base, so min and
            // max put the corners in order.
            draw.rect(QRectF(QPointF(x, std::min(top, bottom)), QPointF(x + slot * kBarShare, std::max(top, bottom))),
                      s.color.rgba());
            base += v;
        }
        // The label's box spans three slots centred on its own, giving a label wider than its slot
        // room over the skipped neighbours.
        if (i % every == 0)
            draw.text(m_categories[i], area.left() + i * slot - slot, 3 * slot, area.bottom() + kGapMm + lineH / 2,
                      TextAlignment::Center);
    }
    // Zero lies within the axis range, so this base line falls inside the plot; it comes after the
    // columns so that they don't cover it.
    draw.line({area.left(), yOf(0)}, {area.right(), yOf(0)}, qRgb(0, 0, 0), 0.5);
    draw.line({area.left(), area.top()}, {area.left(), area.bottom()}, qRgb(0, 0, 0), 0.5);
    legend(&draw, m_series, font, QRectF(area.left(), area.bottom() + lineH + 2 * kGapMm, area.width(), legendH));
    return geometry().bottom();
}

} // namespace reporting
