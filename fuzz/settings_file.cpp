// The installation's settings file (lines NAME=VALUE): whatever its bytes, a
// value read is one trimmed line, and the first line of the name wins.
//
// Input: the file's text.

#include "fuzz_support.h"

#include "session/installation_settings.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    const QByteArray text = fuzz::bytesOf(data, size);
    for (const char *name : {"ATRIO_ROLE_PASSWORD", "ATRIO_PDV_PASSWORD"}) {
        const QString value = session::settingFromText(text, QString::fromLatin1(name));
        if (value.contains(u'\n')) fuzz::broken("a value that runs over its line");
        if (value != value.trimmed()) fuzz::broken("a value with blanks around it");
        // A line of its own before the file gives that value.
        const QString first = session::settingFromText("  " + QByteArray(name).toLower() + " = primeiro \n" + text,
                                                       QString::fromLatin1(name));
        if (first != u"primeiro") fuzz::broken("the first line of a name does not win");
        // Whether a role password may reach the statement: never with a quote.
        if (session::isPlainRolePassword(value) && (value.contains(u'"') || value.contains(u'\'')))
            fuzz::broken("a quote in a role password taken as plain");
    }
    return 0;
}
