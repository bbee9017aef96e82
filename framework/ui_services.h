#pragma once
// User-interface services shared by every window of the module: message boxes,
// the beep, the silent abort, the application's error display and the hourglass.
// Each has a test hook, so tests see and answer them without waiting.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

namespace framework {

// The silent abort: a user action to be dropped raises it, and the module's
// event handling swallows it without a message.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operação cancelada"; }
};

[[noreturn]] void Abort();

// ------------------------------------------------------------ message boxes

enum class MessageIcon { Information, Warning, Error };

// Title of the module's message boxes; "Relação de Bens" unless changed.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// Shows a modal message box with a single OK button and returns when it is
// answered. The title is the application's title unless one is given.
void showMessage(const QString &text, MessageIcon icon = MessageIcon::Warning,
                 const QString &title = QString());

// A hook that receives every message box instead of the screen; it answers at
// once by returning. An empty hook restores the real message box. Returns the
// previous hook.
using MessageHook = std::function<void(MessageIcon icon, const QString &text, const QString &title)>;
MessageHook setMessageHook(MessageHook hook);

// Records the message boxes shown while it lives (for tests); the previous hook
// comes back when it is destroyed.
class MessageRecorder {
public:
    struct Message {
        MessageIcon icon;
        QString text;
        QString title;
    };
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    const std::vector<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    std::vector<Message> m_messages;
    MessageHook m_previous;
};

// ------------------------------------------------------------ beep

// The standard beep. Every call is counted, so tests can observe it.
void beep();
int beepCount();

// ------------------------------------------------------------ error display

// The application's error display for the exception `e`: EAbort is swallowed
// silently, any other error is shown in an error message box. Never throws.
void showException(std::exception_ptr e) noexcept;

// Runs an event handler under the error display: exceptions must never escape a
// Qt slot or event handler into the event loop.
template <class F>
void runHandler(F &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        showException(std::current_exception());
    }
}

// Text of an exception as the error display shows it (empty for EAbort).
QString exceptionMessage(std::exception_ptr e);

// ------------------------------------------------------------ hourglass

// Shows the wait cursor while it lives.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;
};

} // namespace framework
