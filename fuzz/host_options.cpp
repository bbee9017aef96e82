// The command line of atrio-host: its options and their values. A bad command
// line must give a message; an accepted one holds only values the options take.
//
// Input: the arguments, each ended by a zero byte as in argv.

#include "fuzz_support.h"

#include "host/host_options.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048) return 0;
    QList<QByteArray> args = fuzz::bytesOf(data, size).split('\0');
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    std::vector<char *> argv{const_cast<char *>("atrio-host")};
    for (QByteArray &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
        const host::Options o = host::parseOptions(int(argv.size()) - 1, argv.data());
        if (o.help) return 0;
        for (QChar c : o.company)
            if (c < u'0' || c > u'9') fuzz::broken("a company code taken with more than digits");
        if (o.setEmpresa && (!std::isfinite(*o.setEmpresa) || *o.setEmpresa < 0 || *o.setEmpresa != std::floor(*o.setEmpresa)))
            fuzz::broken("a company to switch to that is not a whole number");
        if (o.closeAfterMs < -1) fuzz::broken("a negative delay taken");
        if (o.connectionFile.isEmpty() && !o.connectionFromOptions && o.archive.isEmpty())
            fuzz::broken("options accepted without a connection or an archive");
    } catch (const host::UsageError &e) {
        if (e.message.isEmpty()) fuzz::broken("options refused without a message");
    }
    return 0;
}
