#pragma once
// Error raised by the data-access layer and the database engines: the
// database's own message (for example "ORA-01017: ..."), ready to show a user.

#include <QString>
#include <stdexcept>

namespace data {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace data
