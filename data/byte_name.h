#pragma once
// A file or folder named by the bytes a user typed (a command line argument),
// which need not be valid UTF-8. Qt spells every name through UTF-8 and would
// look for another name; such a name is reached through a descriptor opened
// on the bytes themselves, kept open while this object lives.

#include <QByteArray>
#include <QString>

namespace data {

class ByteName {
public:
    explicit ByteName(const QByteArray &bytes);
    ~ByteName();
    ByteName(const ByteName &) = delete;
    ByteName &operator=(const ByteName &) = delete;

    // What to hand to Qt: the name itself when Qt can spell it, else
    // "/proc/self/fd/N". When the bytes open nothing, the name as Qt spells
    // it, so that opening it fails with its own cause.
    QString path() const { return m_path; }
    // The name for messages (bytes that are not UTF-8 shown as "�").
    QString shown() const { return m_shown; }

private:
    int m_fd = -1;
    QString m_path;
    QString m_shown;
};

} // namespace data
