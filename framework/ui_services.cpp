/*
 * Holds the title, the message hook and the beep count in function-local statics, created on first
 * use and shared by all callers. A message goes to the hook if one is set, otherwise to a modal
 * QMessageBox. Errors take the same road: showException gets the text from exceptionMessage and
 * passes it to showMessage, so a hook sees them too. Nothing here locks the shared state.
 */
#include "ui_services.h"

#include "data/db_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace framework {

namespace {

QString &titleStore()
{
    static QString title = QStringLiteral("Relação de Bens");
    return title;
}

MessageHook &hookStore()
{
    static MessageHook hook;
    return hook;
}

int &beeps()
{
    static int count = 0;
    return count;
}

} // namespace

void Abort()
{
    throw EAbort();
}

QString applicationTitle() { return titleStore(); }

void setApplicationTitle(const QString &title) { titleStore() = title; }

void showMessage(const QString &text, MessageIcon icon, const QString &title)
{
    const QString caption = title.isEmpty() ? applicationTitle() : title;
    if (const MessageHook &hook = hookStore()) {
        hook(icon, text, caption);
        return;
    }
    QMessageBox::Icon boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Information) boxIcon = QMessageBox::Information;
    if (icon == MessageIcon::Error) boxIcon = QMessageBox::Critical;
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // Runs a nested event loop, so timers and queued events are still handled before this returns.
    box.exec();
}

MessageHook setMessageHook(MessageHook hook)
{
    // Moving leaves the stored function in an unspecified state; the assignment that follows gives
    // it a definite one.
    MessageHook previous = std::move(hookStore());
    hookStore() = std::move(hook);
    return previous;
}

MessageRecorder::MessageRecorder()
{
    m_previous = setMessageHook([this](MessageIcon icon, const QString &text, const QString &title) {
        m_messages.push_back({icon, text, title});
    });
}

// Recorders must end in reverse order of creation: the hook handed back may capture an older
// recorder's address.
MessageRecorder::~MessageRecorder() { setMessageHook(std::move(m_previous)); }

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Message &m : m_messages) out << m.text;
    return out;
}

void beep()
{
    ++beeps();
    QApplication::beep();
}

int beepCount() { return beeps(); }

QString exceptionMessage(std::exception_ptr e)
{
    // EAbort derives from std::exception, so its handler has to come first, or its what() text
    // would be displayed.
    try {
        std::rethrow_exception(e);
    } catch (const EAbort &) {
        return QString();
    } catch (const data::DbError &err) {
        return err.message();
    } catch (const std::exception &err) {
        return QString::fromUtf8(err.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

void showException(std::exception_ptr e) noexcept
{
    // std::rethrow_exception requires a non-null pointer.
    if (!e) return;
    try {
        const QString text = exceptionMessage(e);
        if (!text.isEmpty()) showMessage(text, MessageIcon::Error);
    } catch (...) {
        // The display itself failed (for instance a throwing test hook): there
        // is nowhere left to report it, and the event loop must go on.
    }
}

// Qt stacks override cursors, so guards may nest: the wait cursor stays until the outermost one
// ends.
HourglassGuard::HourglassGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }

HourglassGuard::~HourglassGuard() { QApplication::restoreOverrideCursor(); }

} // namespace framework
