/*
 * Takes a host's connection text in three steps: bytes to text, text to named values, values onto
 * a connection. The functions share no state, and none of them opens the connection.
 */
#include "connection_text.h"

#include "windows1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace session {

QString decodeConnectionText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // further call. One invalid sequence sends the whole text to Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

ConnectionText parseConnectionText(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    ConnectionText out;
    bool seenServer = false, seenUser = false, seenPassword = false, seenCompany = false;
    // A flag rather than an empty target marks a name as taken: "USER NAME=" followed by "USER
    // NAME=ana" leaves the user name empty.
    const auto take = [](bool &seen, QString &target, const QString &value) {
        if (seen) return;
        seen = true;
        target = value;
    };
    for (const QString &line : text.split(lineEnd)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name.compare(u"SERVER NAME", Qt::CaseInsensitive) == 0) take(seenServer, out.serverName, value);
        else if (name.compare(u"USER NAME", Qt::CaseInsensitive) == 0) take(seenUser, out.userName, value);
        else if (name.compare(u"PASSWORD", Qt::CaseInsensitive) == 0) take(seenPassword, out.password, value);
        else if (name.compare(u"DEFAULT COMPANY", Qt::CaseInsensitive) == 0) take(seenCompany, out.defaultCompany, value);
    }
    return out;
}

void applyConnectionText(data::Connection &connection, const ConnectionText &values)
{
    // Names missing from the text arrive empty and are still applied, so they replace earlier
    // values.
    connection.setDatabase(values.serverName);
    connection.setUserName(values.userName);
    connection.setPassword(values.password);
    if (values.defaultCompany.isEmpty())
        connection.params().remove(QStringLiteral("DEFAULT COMPANY"));
    else
        connection.params().setValue(QStringLiteral("DEFAULT COMPANY"), values.defaultCompany);
}

} // namespace session
