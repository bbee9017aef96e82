// The connection text a host hands to the module: decoding (UTF-8, else
// Windows-1252), the NAME=VALUE lines and their application to a connection.

#include "fuzz_support.h"

#include "data/connection.h"
#include "session/connection_text.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = session::decodeConnectionText(fuzz::bytesOf(data, size));
    const session::ConnectionText values = session::parseConnectionText(text);
    for (const QString *v : {&values.serverName, &values.userName, &values.password, &values.defaultCompany})
        if (v->contains(u'\r') || v->contains(u'\n')) fuzz::broken("a value runs over its line");

    data::Connection connection;
    session::applyConnectionText(connection, values);
    if (connection.database() != values.serverName || connection.userName() != values.userName
        || connection.password() != values.password
        || connection.params().value(QStringLiteral("DEFAULT COMPANY")) != values.defaultCompany)
        fuzz::broken("the connection does not hold the values of the text");
    return 0;
}
