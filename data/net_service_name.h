#pragma once
// How Oracle's client finds the server a net service name stands for, as far
// as the installation check can see it (data-access layer): an Easy Connect
// text or a connect descriptor needs nothing more; any other name is an entry
// of a tnsnames.ora file.

#include <QString>
#include <QStringList>

namespace data {

// "host[:port]/service", "//host...", "tcps://host..." (Easy Connect) or
// "(DESCRIPTION=...)" (a connect descriptor).
bool isEasyConnect(const QString &name);

// The names the entries of a tnsnames.ora text define ("A, B = (...)" defines
// A and B), comments (#) skipped; an IFILE line defines none.
QStringList tnsnamesEntries(const QString &text);

// Whether `entries` hold `name`, letter case ignored; an entry carrying a
// domain ("ATRIO.EMPRESA.COM") holds its first part too, as the client adds
// the default domain of sqlnet.ora to a name without one.
bool entriesHold(const QStringList &entries, const QString &name);

// The folders the client reads tnsnames.ora from, in order: TNS_ADMIN when it
// is set (and then that folder only), else ORACLE_HOME's network/admin, then
// the network/admin folder beside the client library `clientLibrary` (an
// Instant Client's own; empty when the library was not found).
QStringList tnsnamesFolders(const QString &clientLibrary);

} // namespace data
