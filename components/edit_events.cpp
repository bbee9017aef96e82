/*
 * Puts an event filter on an edit control and calls the bound handlers from it. The filter is a
 * named direct child of the control, which is how of() finds the same slots again instead of
 * installing a second filter.
 */
#include "edit_events.h"

#include "framework/ui_services.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace components {

EditEvents::EditEvents(QWidget *control) : QObject(control), m_control(control), m_class(control->metaObject())
{
    setObjectName(QStringLiteral("EditEvents"));
    control->installEventFilter(this);
}

EditEvents *EditEvents::of(QWidget *control)
{
    if (auto *existing = control->findChild<EditEvents *>(QStringLiteral("EditEvents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new EditEvents(control);
}

bool EditEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control || !m_control->metaObject()->inherits(m_class)) return false;
    if (event->type() == QEvent::KeyPress && OnKeyDown) {
        auto *e = static_cast<QKeyEvent *>(event);
        int key = e->key();
        const KeyEvent handler = OnKeyDown;  // the handler may rebind the slot
        // Stays true when an exception cuts the handler short; the key is then stopped as if it
        // had been set to 0.
        bool failed = true;
        framework::runHandler([&] {
            handler(m_control, key, e->modifiers());
            failed = false;
        });
        return failed || key == 0;
    }
    if (event->type() == QEvent::FocusOut && OnExit) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // The control's own exit processing first (a data-bound edit writes its
        // field, a numeric edit checks its range), then the form's handler.
        QPointer<QWidget> control = m_control;
        // Calling event() directly bypasses the event filters, so this one is not entered again.
        static_cast<QObject *>(m_control)->event(event);
        if (control && !control->hasFocus()) {
            const framework::NotifyEvent handler = OnExit;
            framework::runHandler([&] { handler(m_control); });
        }
        // The control has already handled the event above; false would deliver it a second time.
        return true;
    }
    return false;
}

} // namespace components
