#pragma once
// Base of the module's own errors: a message in Portuguese, ready to show a
// user. Each layer derives its kind (database, report, input/output, module)
// so that callers can tell where an error came from; the kinds every layer
// may raise are here.

#include <QString>
#include <stdexcept>

namespace data {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A value typed or handed to a control that it cannot take.
class InputError : public Error {
public:
    using Error::Error;
};

// A file or folder that could not be created, read or written.
class FileError : public Error {
public:
    using Error::Error;
};

} // namespace data
