#pragma once
// EditEvents: the key-down and exit handler slots of an edit control, as a form
// binds them. Components layer. A component that hooks a control (the lookup
// button on its code field) reads the handlers the form put there, keeps them
// and puts its own in their place, calling the kept ones from its own.
//
// OnKeyDown runs before the control handles the key and may change it; a key
// set to 0 goes no further. OnExit runs after the control's own focus-out
// processing, and only when the focus really left it: not when another window
// or a popup took the focus, and not when the control took the focus back
// (a numeric edit whose range check failed).

#include "framework/notify_event.h"

#include <QObject>

#include <functional>

class QWidget;

namespace components {

class EditEvents : public QObject {
    Q_OBJECT
public:
    // Key is a Qt::Key; Shift the modifiers held.
    using KeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;

    // The slots of `control`, created on first use; they live as long as it.
    static EditEvents *of(QWidget *control);

    KeyEvent OnKeyDown;
    framework::NotifyEvent OnExit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EditEvents(QWidget *control);
    QWidget *m_control;
    // The control's class when the slots were made. A control being destroyed
    // reports a base class of it (QWidget when it loses the focus), and then
    // no handler runs: the focus-out of a focused control being deleted is no exit.
    const QMetaObject *m_class;
};

} // namespace components
