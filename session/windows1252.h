#pragma once
// Conversion between Unicode text and the Windows-1252 ("ANSI") code page, the
// 8-bit form of the activity log files and of connection texts written by
// older hosts. A table of our own so the result does not depend on ICU data.

#include <QByteArray>
#include <QString>

namespace session {

// Characters the code page cannot hold become '?', one per character.
QByteArray toWindows1252(const QString &text);
// Every byte maps to a character; the five unassigned bytes map to the C1
// control characters of the same value, as Windows does.
QString fromWindows1252(const QByteArray &bytes);

} // namespace session
