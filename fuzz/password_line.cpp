// The first line of a password file: the password is the line without its
// end (LF or CR LF), and the buffer that held it is cleared.
//
// Input: the file's bytes.

#include "fuzz_support.h"

#include "cli/batch_options.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    QByteArray line = fuzz::bytesOf(data, size);
    const QByteArray original = line;
    const QString password = cli::passwordLine(line);
    if (password.contains(u'\n')) fuzz::broken("a password that runs over its line");
    if (password.endsWith(u'\r')) fuzz::broken("a password that keeps the end of its line");
    if (line.size() != original.size() || line.count('\0') != line.size()) fuzz::broken("the buffer was not cleared");
    const qsizetype end = original.indexOf('\n');
    const QByteArray firstLine = end < 0 ? original : original.left(end);
    if (!firstLine.startsWith(QString::fromUtf8(password.toUtf8()).toUtf8()) && QString::fromUtf8(firstLine).startsWith(password) == false)
        fuzz::broken("a password that is not the start of the first line");
    return 0;
}
