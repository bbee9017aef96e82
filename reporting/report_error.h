#pragma once
// Error of the reporting layer (a file that cannot be written or read, a
// printer that cannot start): `message()` is ready to show a user.

#include <QString>
#include <stdexcept>

namespace reporting {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace reporting
