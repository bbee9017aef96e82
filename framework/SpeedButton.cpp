#include "SpeedButton.h"

#include "framework/ui_services.h"

#include <QShortcutEvent>

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QAbstractButton::clicked, this, [this] { framework::runHandler([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (FOnClick) FOnClick(this);
}

bool TSpeedButton::event(QEvent *e)
{
    // The caption's accelerator clicks at once (the stock button animates the
    // press and clicks later).
    if (e->type() == QEvent::Shortcut && isEnabled() && !static_cast<QShortcutEvent *>(e)->isAmbiguous()) {
        click();
        return true;
    }
    return QToolButton::event(e);
}
