/*
 * Works out, from text and environment variables alone, where a net service name would be
 * resolved, without contacting a server. A name that is not a connection text itself is looked up
 * among the entry names read from a tnsnames.ora text, and the folder list gives the places to
 * look for that file. The functions share no state.
 */
#include "net_service_name.h"

#include <QFileInfo>

namespace data {

bool isEasyConnect(const QString &name)
{
    const QString n = name.trimmed();
    return n.startsWith(u'(') || n.contains(u'/') || n.contains(u':');
}

QStringList tnsnamesEntries(const QString &text)
{
    QStringList entries;
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Stops on the line break without taking it; the loops that call it step over it afterwards.
    const auto skipComment = [&] {
        while (i < size && text[i] != u'\n') ++i;
    };
    while (i < size) {
        // The names, up to the "=" at the top level.
        QString names;
        while (i < size && text[i] != u'=') {
            if (text[i] == u'#') skipComment();
            else names += text[i++];
        }
        if (i >= size) break;
        ++i;  // '='
        while (i < size && text[i].isSpace()) ++i;
        if (i < size && text[i] == u'(') {
            // The descriptor: up to its closing parenthesis.
            int depth = 0;
            // Parentheses are counted because descriptors nest: in (A=(B=1)) the depth goes 1, 2,
            // 1, 0, and the entry ends at 0. The equals signs inside are thus never taken for the
            // end of a name.
            for (; i < size; ++i) {
                if (text[i] == u'#') skipComment();
                if (i >= size) break;
                if (text[i] == u'(') ++depth;
                else if (text[i] == u')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else {
            skipComment();  // a value of one line, as IFILE's
        }
        if (names.trimmed().compare(QLatin1String("IFILE"), Qt::CaseInsensitive) == 0) continue;
        for (const QString &n : names.split(u','))
            if (!n.trimmed().isEmpty()) entries << n.trimmed();
    }
    return entries;
}

bool entriesHold(const QStringList &entries, const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return false;
    // A name with a dot must equal a whole entry; only one without a dot is compared with the
    // first part.
    for (const QString &e : entries)
        if (e.compare(n, Qt::CaseInsensitive) == 0 ||
            (!n.contains(u'.') && e.section(u'.', 0, 0).compare(n, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

QStringList tnsnamesFolders(const QString &clientLibrary)
{
    const QString tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    if (!tnsAdmin.isEmpty()) return {tnsAdmin};
    QStringList folders;
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    if (!home.isEmpty()) folders << home + QStringLiteral("/network/admin");
    if (!clientLibrary.isEmpty()) {
        const QString beside = QFileInfo(clientLibrary).absolutePath() + QStringLiteral("/network/admin");
        // Both sources can point to the same folder, which would otherwise be searched and
        // reported twice.
        if (!folders.contains(beside)) folders << beside;
    }
    return folders;
}

} // namespace data
