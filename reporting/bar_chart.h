#pragma once
// A column chart of labelled values, drawn with the page's own commands
// (filled rectangles, rules and texts), so that the screen, the printer, the
// PDF and the archive show it as they show a table. Reporting engine.
//
// One column per category; with several series the columns are stacked, each
// series in its colour, with a legend under the plot. The value axis starts at
// zero (or below it when a value is negative) and ends at a round number, its
// marks printed by the chart's display format.

#include "element.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace reporting {

class BarChart : public Element {
    Q_OBJECT
public:
    struct Series {
        QString name;        // the legend's text
        QColor color;
        QList<double> values;  // one per category; a missing one counts as 0
    };

    BarChart(Band *band, const QString &name);

    QStringList categories() const { return m_categories; }
    void setCategories(const QStringList &labels) { m_categories = labels; }
    QList<Series> series() const { return m_series; }
    void setSeries(const QList<Series> &series) { m_series = series; }
    // The marks of the value axis, a float format ("#,0" by default).
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double points) { m_fontSize = points; }

    double render(const RenderContext &ctx, Block &block, QPointF origin) const override;

    // The value axis for values between `low` and `high`: from `low` (0 or
    // below) to `high` (0 or above) in `steps` equal steps of a round size
    // (1, 2 or 5 times a power of ten). Public so tests can read it.
    struct Axis {
        double low = 0;
        double high = 1;
        double step = 1;
        int steps = 1;
    };
    static Axis axisFor(double low, double high);

private:
    QStringList m_categories;
    QList<Series> m_series;
    QString m_displayFormat = QStringLiteral("#,0");
    double m_fontSize = 6;
};

} // namespace reporting
