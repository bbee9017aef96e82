#include "house_style.h"

#include "framework/SpeedButton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

namespace framework {

namespace {

constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;

// Lays out its three parts the way they are anchored: the white strip at the
// top, the toolbar under it, the line along the bottom edge.
class BandPanel : public QFrame {
public:
    using QFrame::QFrame;
    QWidget *top = nullptr;
    QWidget *toolBar = nullptr;
    QWidget *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        top->setGeometry(0, 0, width(), kTopStripHeight);
        toolBar->setGeometry(0, kTopStripHeight, width(), kToolBarHeight);
        bevel->setGeometry(0, height() - kBevelHeight, width(), kBevelHeight);
    }
};

} // namespace

void paintWhite(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget *w, const QColor &color)
{
    // A disabled control keeps the greyed text of the application's palette,
    // so that it does not look as if it could be clicked.
    const QPalette app = QApplication::palette();
    QPalette pal = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, color);
        pal.setColor(QPalette::Inactive, role, color);
        pal.setColor(QPalette::Disabled, role, app.color(QPalette::Disabled, role));
    }
    w->setPalette(pal);
}

WhiteBand createWhiteBand(QWidget *parent, const QString &panel, const QString &topStrip, const QString &toolBar,
                          const QString &bevel)
{
    auto *band = new BandPanel(parent);
    band->setObjectName(panel);
    band->setFixedHeight(kBandHeight);
    paintWhite(band);
    band->top = new QFrame(band);
    band->top->setObjectName(topStrip);
    paintWhite(band->top);
    band->toolBar = new QFrame(band);
    band->toolBar->setObjectName(toolBar);
    paintWhite(band->toolBar);
    auto *row = new QHBoxLayout(band->toolBar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *line = new QFrame(band);
    line->setObjectName(bevel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    band->bevel = line;
    return {band, static_cast<QFrame *>(band->top), static_cast<QFrame *>(band->toolBar), line, row};
}

QIcon drawnIcon(int side, const std::function<void(QPainter &)> &paint)
{
    QIcon icon;
    for (int ratio : {1, 2, 3}) {
        QPixmap pm(side * ratio, side * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

TSpeedButton *toolBarButton(QWidget *parent, const QString &name, const QString &caption, QSize size,
                            const QString &hint)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setFixedSize(size);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    setTextColor(b, kNavy);
    return b;
}

} // namespace framework
