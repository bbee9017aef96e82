#pragma once
// NotifyEvent: an event handler that takes the sender, as forms and components
// bind them. Framework layer. A handler bound by name is looked up on the
// target's most-derived class each time the event fires, so a descendant's
// slot of the same name takes over the binding an ancestor made.

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

namespace framework {

class NotifyEvent {
public:
    NotifyEvent() = default;
    // The slot `method` (only its name, e.g. "B_VisualizaClick") of `target`,
    // taking one QObject* argument: the sender.
    NotifyEvent(QObject *target, const char *method);
    NotifyEvent(std::function<void(QObject *)> fn);

    explicit operator bool() const { return m_fn || !m_method.isEmpty(); }
    // Calls the handler; its exceptions reach the caller. A handler bound by
    // name on a target that is gone does nothing; a name the target does not
    // have is an error.
    void operator()(QObject *sender) const;

    QObject *target() const { return m_target; }
    const QByteArray &method() const { return m_method; }

private:
    QPointer<QObject> m_target;
    QByteArray m_method;
    std::function<void(QObject *)> m_fn;
};

} // namespace framework
