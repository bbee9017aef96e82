#pragma once
// A produced report page as a display list: what to draw, in millimetres from
// the top-left corner of the paper, so that any device (screen at any zoom,
// printer, PDF, archive) can replay it. Tests read its texts and positions.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

namespace reporting {

enum class TextAlignment : quint8 { Left, Right, Center };

struct DrawCommand {
    enum Kind : quint8 { Text, Line, Rect, Image, CheckBox };

    Kind kind = Text;
    TextAlignment alignment = TextAlignment::Left;  // Text
    bool checked = false;                           // CheckBox
    QRgb color = 0xff000000;  // text, line, outline, check box; alpha 0 = no outline
    QRgb fill = 0;            // Rect; alpha 0 = no fill
    float weight = 0;         // line or outline width in points
    QRectF rect;              // mm; a line runs from topLeft() to bottomRight()
    QString text;             // Text
    QFont font;               // Text, at its report point size
    int image = -1;           // Image: index into Page::images
    QString name;             // the element that drew it
};

struct TextItem {
    QString text;
    QRectF rect;  // mm
    QString name;
};

class Page {
public:
    std::vector<DrawCommand> commands;
    std::vector<QImage> images;

    bool isBlank() const { return commands.empty(); }
    // Texts in drawing order, with where they stand.
    QList<TextItem> textItems() const;
    QStringList texts() const;
    // The texts drawn by the named element, in drawing order.
    QStringList textsOf(const QString &elementName) const;
    // Commands drawn by the named element.
    QList<const DrawCommand *> commandsOf(const QString &elementName) const;
};

} // namespace reporting
