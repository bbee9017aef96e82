#include "notify_event.h"

#include "data/error.h"

#include <QMetaObject>
#include <QString>

#include <stdexcept>

namespace framework {

NotifyEvent::NotifyEvent(QObject *target, const char *method) : m_target(target), m_method(method) {}

NotifyEvent::NotifyEvent(std::function<void(QObject *)> fn) : m_fn(std::move(fn)) {}

void NotifyEvent::operator()(QObject *sender) const
{
    if (m_fn) {
        m_fn(sender);
        return;
    }
    if (m_method.isEmpty() || !m_target) return;
    QObject *target = m_target;
    const int index = target->metaObject()->indexOfMethod(m_method + "(QObject*)");
    if (index < 0)
        throw data::Error(QStringLiteral("O manipulador de evento %1 não existe em %2")
                              .arg(QString::fromLatin1(m_method), target->objectName()));
    // Through the object's own meta-call, which is generated code of the
    // handler's class: the handler's exceptions then pass through no frame of
    // the Qt libraries on their way to the caller.
    void *args[] = {nullptr, &sender};
    target->qt_metacall(QMetaObject::InvokeMetaMethod, index, args);
}

} // namespace framework
