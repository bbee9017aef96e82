// The command line of relacao-bens: its options and their values, dates and
// codes. A bad command line must give a message, never a half-read choice.
//
// Input: the arguments, each ended by a zero byte as in argv. The value of
// --password-file is replaced by a small file of the fuzzer's own, so that the
// search never reads the machine's files (nor waits on /dev/stdin).

#include "fuzz_support.h"

#include "cli/batch_options.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray passwordFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    passwordFile = QFile::encodeName(QDir::tempPath() + QStringLiteral("/fuzz-batch-options-password"));
    QFile f(QFile::decodeName(passwordFile));
    if (!f.open(QIODevice::WriteOnly) || f.write("senha\n") != 6) fuzz::broken("cannot write the password file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048) return 0;
    QList<QByteArray> args = fuzz::bytesOf(data, size).split('\0');
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].startsWith("--password-file=")) args[i] = "--password-file=" + passwordFile;
        else if (args[i] == "--password-file" && i + 1 < args.size()) args[i + 1] = passwordFile;
    }

    const cli::ParseResult r = cli::parseBatchOptions(args);
    if (r.options) {
        const cli::BatchOptions &o = *r.options;
        if (!o.help && (o.server.isEmpty() || o.user.isEmpty() || o.outputs.isEmpty()))
            fuzz::broken("options accepted without a database, a user or an output");
    } else if (r.error.isEmpty()) {
        fuzz::broken("options refused without a message");
    }

    for (const QByteArray &a : args) {
        const QString text = QString::fromUtf8(a);
        const QDate d = cli::parseBatchDate(text);
        if (d.isValid() && (d.year() < 1 || d.year() > 9999 || d.toString(QStringLiteral("dd/MM/yyyy")) != text))
            fuzz::broken("a date taken that is not dd/mm/aaaa");
    }
    return 0;
}
