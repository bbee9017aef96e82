#pragma once
// Fonts and text measuring of the reporting layer: the report fonts (with the
// Windows family names mapped to the metric-compatible Liberation fonts) and
// widths, line heights and word wrapping in millimetres, measured at a fixed
// high resolution so a layout does not depend on the screen.

#include <QFont>
#include <QString>
#include <QStringList>

namespace reporting {

// Maps "Arial" and "MS Sans Serif" to "Liberation Sans"; safe to call often.
void installFontSubstitutions();

// A report font: point size, weight and slant, unhinted so that text measures
// the same on screen, printer and PDF.
QFont reportFont(const QString &family, double pointSize, bool bold = false, bool italic = false,
                 bool underline = false);

double textWidthMm(const QFont &font, const QString &text);
double lineHeightMm(const QFont &font);
double ascentMm(const QFont &font);

// Breaks `text` into lines no wider than `widthMm`: at explicit line breaks and
// at blanks (a run of blanks at a break is dropped); a word wider than the
// width stands alone on its line.
QStringList wrapText(const QString &text, const QFont &font, double widthMm);

} // namespace reporting
