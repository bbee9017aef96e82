#pragma once
// Sending a report's pages by e-mail as a PDF. Framework layer. The PDF is
// written into a private temporary folder (readable by the user only) that
// lives until the module is released, so the mail program can still read it
// after the preview has closed; the desktop's mail program gets it through
// `xdg-email --attach`. The installation (or a test) may name another
// command in ATRIO_MAIL_COMMAND; it receives the same arguments.

#include <QString>

#include <exception>

namespace reporting {
class PageSource;
}

namespace framework {

// The mail command: ATRIO_MAIL_COMMAND when set, else "xdg-email".
QString mailCommand();

// Writes the pages to a private temporary PDF named `fileName` and hands it
// to the mail command with `subject`. Returns the file written; throws
// MailUnavailable when no mail program answered (the command is missing,
// cannot start or ends with an error), after the PDF was written.
QString sendByMail(reporting::PageSource &source, const QString &subject, const QString &fileName);

class MailUnavailable : public std::exception {
public:
    explicit MailUnavailable(QString detail) : m_detail(std::move(detail)) {}
    const char *what() const noexcept override { return "mail program unavailable"; }
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace framework
