#pragma once
// Sending a report's pages by e-mail as a PDF. Framework layer. The PDF is
// written into a private temporary folder (readable by the user only) that
// lives until the module is released, so the mail program can still read it
// after the preview has closed; the desktop's mail program gets it through
// `xdg-email --attach`. The installation (or a test) may name another
// command in ATRIO_MAIL_COMMAND; it receives the same arguments.

#include <QString>

#include <functional>

class QObject;

namespace reporting {
class PageSource;
}

namespace framework {

// The mail command: ATRIO_MAIL_COMMAND when set, else "xdg-email".
QString mailCommand();

// Writes the pages to a private temporary PDF named `fileName` and starts the
// mail command with it and `subject`, without waiting for the command: the
// window stays responsive while the mail program starts. Returns the file
// written. When no mail program answers (the command is missing, cannot
// start, or ends with an error within 20 seconds), `unavailable` is called
// later from the event loop with the reason, unless `context` is gone by then.
// A command still running after that time has answered: the mail program is
// open with the message.
QString sendByMail(reporting::PageSource &source, const QString &subject, const QString &fileName, QObject *context,
                   std::function<void(const QString &reason)> unavailable);

} // namespace framework
