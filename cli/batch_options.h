#pragma once
// Command-line options of relacao-bens, the batch front end: the dialog's
// choices and the connection, parsed and checked before anything is run.

#include "output_files.h"
#include "reports/asset_list/asset_list_run.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

struct BatchOptions {
    QString server;
    QString user;
    QString password;
    asset_list::Choices choices;
    // Dates not given on the command line take the server's date, as the
    // dialog's date edits do.
    bool dataBaseGiven = false, deGiven = false, ateGiven = false;
    QList<OutputTarget> outputs;  // at least one
    QByteArray passwordFile;      // empty without --password-file
    QByteArray databaseFolder;    // the bytes of FOLDER in --server sqlite:FOLDER
    bool help = false;
    // The rows are read this many at a time; the CSVs and the workbook take
    // each packet before the next is read.
    int packetRows = 4096;
};

struct ParseResult {
    std::optional<BatchOptions> options;
    QString error;  // Portuguese message when options is empty
};

// `args` without the program name. The password comes from the environment
// variable ATRIO_PASSWORD or from --password-file, never from the command line.
// File names are kept as the bytes given, so pass argv's bytes.
ParseResult parseBatchOptions(const QList<QByteArray> &args);
ParseResult parseBatchOptions(const QStringList &args);

QString batchHelpText();

// The password of a password file: its first line, without the line end
// (LF or CR LF), as UTF-8. Clears `line`, which held the secret.
QString passwordLine(QByteArray &line);
// Reads the first line of the password file `path`; on failure returns an
// empty text and sets `cause` to why, in Portuguese.
QString readPasswordFile(const QByteArray &path, QString *cause);

// A date of the command line: dd/mm/aaaa in ASCII digits, year 1 to 9999;
// invalid for anything else.
QDate parseBatchDate(const QString &text);

} // namespace cli
