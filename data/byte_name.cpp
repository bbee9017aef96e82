#include "byte_name.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace data {

ByteName::ByteName(const QByteArray &bytes) : m_shown(QString::fromUtf8(bytes))
{
    m_path = QFile::decodeName(bytes);
    if (bytes.isEmpty() || QFile::encodeName(m_path) == bytes) return;
    // O_PATH: neither read nor written through it, so a folder, a file of
    // any mode or a named pipe are all reached without being opened.
    m_fd = ::open(bytes.constData(), O_PATH | O_CLOEXEC);
    if (m_fd >= 0) m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

ByteName::~ByteName()
{
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace data
