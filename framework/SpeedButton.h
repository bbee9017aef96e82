#pragma once
// TSpeedButton: the flat toolbar button of the house-style windows. Framework
// layer. It takes no focus, and its click runs the handler bound to OnClick;
// the accelerator of its caption (Alt+letter) clicks it at once.

#include "framework/notify_event.h"

#include <QToolButton>

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    const framework::NotifyEvent &OnClick() const { return FOnClick; }
    void setOnClick(framework::NotifyEvent e) { FOnClick = std::move(e); }

    // Runs the bound handler with this button as the sender; its exceptions
    // reach the caller. A user's click runs it under the error display.
    // Descendants that do more on a click override it.
    virtual void Click();

protected:
    bool event(QEvent *e) override;

private:
    framework::NotifyEvent FOnClick;
};
