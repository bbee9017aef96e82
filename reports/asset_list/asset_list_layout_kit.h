#pragma once
// The pieces the two asset list layouts are built from: display formats,
// fonts, the element makers that place captions and fields in millimetres,
// the A4 page setup and the page frame (header with the five choice lines,
// footer) that both layouts share. Part of reports/asset_list.

#include "reporting/elements.h"
#include "reporting/report.h"
#include "reporting/text_metrics.h"

namespace asset_list::kit {

using reporting::Band;
using reporting::DBCalc;
using reporting::DBText;
using reporting::Label;
using reporting::Report;
using reporting::TextAlignment;

inline const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
inline const QString kRate = QStringLiteral("0.00 %");
inline const QString kYears = QStringLiteral("#,0.##;-#,0.##");
inline const QColor kBarColor(238, 238, 238);

constexpr auto kLeft = TextAlignment::Left;
constexpr auto kRight = TextAlignment::Right;
constexpr auto kCenter = TextAlignment::Center;

struct Font {
    double points;
    bool bold = false;
    bool italic = false;
};

// The smallest type a value shrinks to when it does not fit its box at its
// own size; the money columns are wide enough for -999.999.999.999,99 at it.
constexpr double kMinimumPoints = 5.0;

// A data text cut at the edge of its box, with an ellipsis, so that a long
// description does not run into the next column.
class FittedDBText : public DBText {
public:
    using DBText::DBText;

    // Printed whole after the value when the band prints again at the top of
    // a page that continues its group.
    void setRepeatedSuffix(const QString &s) { m_repeatedSuffix = s; }

    QString textFor(const reporting::RenderContext &ctx) const override;

private:
    QString m_repeatedSuffix;
};

// A label cut at the edge of its box, with an ellipsis: the header's choice
// lines, whose values (descriptions typed by users) have no length limit.
class FittedLabel : public Label {
public:
    using Label::Label;

    QString textFor(const reporting::RenderContext &ctx) const override;
};

// The currency text that the statement builds with Brazilian separators
// ("R$ 1.234,50"), printed with the separators of every other amount of the
// page.
class CurrencyText : public DBText {
public:
    using DBText::DBText;

    QString textFor(const reporting::RenderContext &ctx) const override;
};

// A caption printed only beside a value: nothing when the field is empty.
class ValueCaption : public Label {
public:
    ValueCaption(Band *band, const QString &name, const QString &text, const QString &dataField);

    QString textFor(const reporting::RenderContext &ctx) const override;

private:
    QString m_dataField;
};

// Font, geometry one line high and alignment of `e`; returns it.
template <class T>
T *styled(T *e, double x, double y, double w, Font f, TextAlignment a)
{
    e->setFont(QStringLiteral("Arial"), f.points, f.bold, f.italic);
    e->setGeometry(x, y, w, reporting::lineHeightMm(e->font()));
    e->setAlignment(a);
    return e;
}

// An element name made of the caption's letters: "Vida Útil:" -> "ppLbVidaUtil",
// numbered when the report has one of that name already.
QString captionName(const Band *band, const QString &text);

Label *label(Band *b, const QString &name, const QString &text, double x, double y, double w, Font f,
             TextAlignment a = kLeft);
// A fixed caption as wide as its text; `x` is its left edge.
Label *caption(Band *b, const QString &text, double x, double y, Font f, const QString &name = {});
// A fixed caption right-aligned so that it ends at `right`.
Label *captionTo(Band *b, const QString &text, double right, double y, Font f);
// A field in its display format; a value too wide for the box prints smaller.
DBText *field(Band *b, const QString &dataField, double x, double y, double w, Font f, TextAlignment a = kLeft,
              const QString &format = {});
// A text field cut at the edge of its box.
FittedDBText *textField(Band *b, const QString &dataField, double x, double y, double w, Font f,
                  const QString &name = {});
// A total in the money format (a sum) or a count; one too wide prints smaller.
DBCalc *calc(Band *b, const QString &name, const QString &dataField, DBCalc::CalcType type, double x, double y,
             double w, Font f, reporting::Group *reset);
void rule(Band *b, const QString &name, double x, double y, double w);
void bar(Band *b, const QString &name, double y, double w, double h);

void setupPage(Report *r, QPageLayout::Orientation orientation);

// Names of the page frame's elements in one layout.
struct FrameNames {
    QString headerBand, image, title, empresa, objetoCusto, opcao, categoria, tipo, usuario;
};

struct Frame {
    reporting::Image *image;
    Label *values[5];  // Empresa, Objeto Custo, Opção, Categoria, Tipo
    Label *usuario;
    double lastChoiceLineTop;
};

// The page header (logo, title, the five choice lines between two rules) and
// the page footer that both layouts share.
Frame buildFrame(Report *r, const QString &title, const FrameNames &n);

} // namespace asset_list::kit
