#pragma once
// Command-line options of relacao-bens, the batch front end: the dialog's
// choices and the connection, parsed and checked before anything is run.

#include "reports/asset_list/asset_list_run.h"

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
    QString csvPath;
    QString pdfPath;
    QString xlsxPath;
    bool help = false;
};

struct ParseResult {
    std::optional<BatchOptions> options;
    QString error;  // Portuguese message when options is empty
};

// `args` without the program name. The password comes from the environment
// variable ATRIO_PASSWORD or from --password-file, never from the command line.
ParseResult parseBatchOptions(const QStringList &args);

QString batchHelpText();

} // namespace cli
