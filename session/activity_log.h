#pragma once
// The activity log of the connection module: one text file per name and day in
// the folder "LogPDV" beside the host program, Windows-1252, lines ending in CR LF.

#include "data/error.h"

#include <QDateTime>
#include <QString>

namespace session {

// The input/output error of the activity log (session layer): a log file
// could not be created, opened, written or closed.
class InOutError : public data::Error {
public:
    using data::Error::Error;
};

// Folder of the program file of this process (not of the module), read from
// /proc/self/exe; empty when it cannot be read.
QString hostExecutableFolder();

// Appends one entry for `msg` to the day's file of `Nome` under
// `baseFolder`/LogPDV. A message holding "INICIO" or "FIM" is written alone
// (after "FIM" an empty line follows); any other gets the time stamp first.
// A log folder that cannot be created makes the call do nothing; a file that
// cannot be written raises InOutError. `clock` gives the local time.
void writeActivityLog(const QString &baseFolder, const QString &msg, const QString &Nome,
                      QDateTime (*clock)() = &QDateTime::currentDateTime);

} // namespace session
