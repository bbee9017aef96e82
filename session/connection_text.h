#pragma once
// The connection text a host hands to the module: NAME=VALUE lines naming the
// database, the user, the password and the default company. Session layer:
// decoded, parsed and applied to the main connection's parameters.

#include "data/connection.h"

#include <QByteArray>
#include <QString>

namespace session {

struct ConnectionText {
    QString serverName;      // "SERVER NAME"
    QString userName;        // "USER NAME"
    QString password;        // "PASSWORD"
    QString defaultCompany;  // "DEFAULT COMPANY"
};

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeConnectionText(const QByteArray &bytes);

// Lines end at CR, LF or CR LF; a line's name is the text before its first
// "=", compared without regard to case but otherwise exactly; the value is the
// rest of the line, untrimmed; the first line of a name counts; lines without
// "=" and other names are ignored; a missing name gives an empty value.
ConnectionText parseConnectionText(const QString &text);

// Sets the database, user name and password of `connection`, and its
// "DEFAULT COMPANY" parameter (removed when the value is empty).
void applyConnectionText(data::Connection &connection, const ConnectionText &values);

} // namespace session
