// The command line of atrio-demo-db: a bad one must give a message; an
// accepted one a folder and a number of assets within the limit.
//
// Input: the arguments, each ended by a zero byte as in argv (UTF-8).

#include "fuzz_support.h"

#include "demo/demo_generator.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048) return 0;
    QList<QByteArray> parts = fuzz::bytesOf(data, size).split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList args;
    for (const QByteArray &p : parts) args << QString::fromUtf8(p);
    const demo::CommandLine cl = demo::parseCommandLine(args);
    switch (cl.result) {
    case demo::CommandLine::Error:
        if (cl.error.isEmpty()) fuzz::broken("options refused without a message");
        break;
    case demo::CommandLine::Run:
        if (cl.options.out.isEmpty()) fuzz::broken("a run without a folder");
        if (cl.options.assets < 0 || cl.options.assets > 1000000) fuzz::broken("a number of assets beyond the limit");
        break;
    default:
        break;
    }
    return 0;
}
