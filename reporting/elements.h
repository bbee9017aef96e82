#pragma once
// The printable elements of the reporting engine: label, data text, calculated
// total, system variable, rule, filled shape, image and check box.

#include "band.h"
#include "element.h"

#include <QImage>
#include "data/dataset.h"

#include <QPointer>

namespace reporting {

// A fixed caption, which handlers may change while the report runs.
class Label : public TextElement {
    Q_OBJECT
public:
    Label(Band *band, const QString &name, const QString &text = {});
    QString text() const { return m_text; }
    void setText(const QString &t) { m_text = t; }
    QString textFor(const RenderContext &) const override { return m_text; }

private:
    QString m_text;
};

// The value of a field of the current row, formatted by its display format.
class DBText : public TextElement {
    Q_OBJECT
public:
    DBText(Band *band, const QString &name, const QString &dataField = {});
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &f) { m_dataField = f; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    // The rows to read; by default those of the report or sub-report the band belongs to.
    data::DataSet *dataPipeline() const { return m_pipeline; }
    void setDataPipeline(data::DataSet *ds) { m_pipeline = ds; }

    QString textFor(const RenderContext &ctx) const override;

private:
    QString m_dataField;
    QString m_displayFormat;
    QPointer<data::DataSet> m_pipeline;
};

// A running total of a field over the rows: their sum, or the count of rows
// whose field is not NULL (of every row when no field is named). It starts
// again at each break of its reset group, or only at the start of the report
// (or of each printing of its sub-report) when it has none.
class DBCalc : public TextElement {
    Q_OBJECT
public:
    enum CalcType { Sum, Count };

    DBCalc(Band *band, const QString &name, const QString &dataField = {}, CalcType type = Sum);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &f) { m_dataField = f; }
    CalcType calcType() const { return m_type; }
    void setCalcType(CalcType t) { m_type = t; }
    Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group *g) { m_resetGroup = g; }
    // Takes only the first row of each break of `g`, so that what the group
    // shows once counts once (none: every row).
    Group *firstRowOf() const { return m_firstRowOf; }
    void setFirstRowOf(Group *g) { m_firstRowOf = g; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }

    double value() const { return m_type == Count ? double(m_count) : m_sum; }
    void reset();
    // Takes the current row of `rows` into the total.
    void accumulate(const data::DataSet &rows);

    QString textFor(const RenderContext &ctx) const override;

private:
    QString m_dataField;
    CalcType m_type;
    QPointer<Group> m_resetGroup;
    QPointer<Group> m_firstRowOf;
    QString m_displayFormat;
    double m_sum = 0;
    qint64 m_count = 0;
};

// A value of the run: the page number, or the date and time of printing in a
// format of the module's date notation (default "dd/mm/yyyy hh:nn").
class SystemVariable : public TextElement {
    Q_OBJECT
public:
    enum VarType { PageNumber, PrintDateTime };

    SystemVariable(Band *band, const QString &name, VarType type = PageNumber);
    VarType varType() const { return m_type; }
    void setVarType(VarType t) { m_type = t; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }

    QString textFor(const RenderContext &ctx) const override;

private:
    VarType m_type;
    QString m_displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
};

// A rule along one edge of its rectangle (the top edge by default).
class Line : public Element {
    Q_OBJECT
public:
    enum Position { Top, Bottom, Left, Right };

    Line(Band *band, const QString &name);
    Position position() const { return m_position; }
    void setPosition(Position p) { m_position = p; }
    double weight() const { return m_weight; }  // points
    void setWeight(double pt) { m_weight = pt; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }

    double render(const RenderContext &ctx, Block &block, QPointF origin) const override;

private:
    Position m_position = Top;
    double m_weight = 0.75;
    QColor m_color = Qt::black;
};

// A rectangle filled with a colour, with an optional outline.
class Shape : public Element {
    Q_OBJECT
public:
    Shape(Band *band, const QString &name);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &c) { m_fill = c; }
    // An invalid or transparent colour draws no outline (the default).
    QColor outlineColor() const { return m_outline; }
    void setOutlineColor(const QColor &c) { m_outline = c; }
    double outlineWeight() const { return m_outlineWeight; }
    void setOutlineWeight(double pt) { m_outlineWeight = pt; }

    double render(const RenderContext &ctx, Block &block, QPointF origin) const override;

private:
    QColor m_fill = Qt::white;
    QColor m_outline;
    double m_outlineWeight = 0.75;
};

// A picture set at run time. Stretched, it fills the box (keeping its aspect
// ratio when asked); otherwise it keeps its own size and is cut to the box.
// Centred, it stands in the middle of the box, else at its top-left corner.
class Image : public Element {
    Q_OBJECT
public:
    Image(Band *band, const QString &name);
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &img) { m_picture = img; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }
    bool center() const { return m_center; }
    void setCenter(bool on) { m_center = on; }
    bool maintainAspectRatio() const { return m_keepAspect; }
    void setMaintainAspectRatio(bool on) { m_keepAspect = on; }

    double render(const RenderContext &ctx, Block &block, QPointF origin) const override;

private:
    QImage m_picture;
    bool m_stretch = false;
    bool m_center = false;
    bool m_keepAspect = false;
};

// A drawn square, ticked or not, in the top-left of its box.
class CheckBox : public Element {
    Q_OBJECT
public:
    CheckBox(Band *band, const QString &name);
    bool isChecked() const { return m_checked; }
    void setChecked(bool on) { m_checked = on; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }

    double render(const RenderContext &ctx, Block &block, QPointF origin) const override;

private:
    bool m_checked = false;
    QColor m_color = Qt::black;
};

} // namespace reporting
