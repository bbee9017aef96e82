#pragma once
// The house style of the module's windows, in one place. Framework layer. The
// navy of captions and toolbar buttons, the white band across the top of a
// window with its toolbar row, and the flat toolbar buttons with their bold
// navy captions.

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QFrame;
class QHBoxLayout;
class QPainter;
class QSize;
class QWidget;
class TSpeedButton;

namespace framework {

// The navy of captions, toolbar buttons and description labels.
inline const QColor kNavy{0, 0, 128};

// Fills the widget's background with white.
void paintWhite(QWidget *w);
// Sets the colour of the widget's text (WindowText and ButtonText) to
// `color` while it is enabled; disabled, it is greyed as usual.
void setTextColor(QWidget *w, const QColor &color);

// The white band across the top of a window: a thin white strip, the toolbar
// row under it and a sunken line along the band's bottom edge.
struct WhiteBand {
    QFrame *panel;
    QFrame *topStrip;
    QFrame *toolBar;
    QFrame *bevel;
    QHBoxLayout *row;  // the toolbar's items, left to right
};
inline constexpr int kBandHeight = 37;
// The band's parts get the names given; the band is the caller's to place.
WhiteBand createWhiteBand(QWidget *parent, const QString &panel, const QString &topStrip, const QString &toolBar,
                          const QString &bevel);

// A drawn glyph `side` px square, in pictures for screens of 1, 2 and 3
// device pixels to the pixel, so that it stays sharp at any scale. `paint`
// draws in the glyph's own pixels (0 to side).
QIcon drawnIcon(int side, const std::function<void(QPainter &)> &paint);

// The toolbar pictures of the house, drawn rather than stored.
enum class Glyph { Close, Print, First, Prior, Next, Last, File, Mail, Pages, Find };
// `kind` as an icon `side` px square, sharp at any scale (drawnIcon).
QIcon glyphIcon(Glyph kind, int side);

// A flat toolbar button with a bold navy caption.
TSpeedButton *toolBarButton(QWidget *parent, const QString &name, const QString &caption, QSize size,
                            const QString &hint = QString());

} // namespace framework
