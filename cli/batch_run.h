#pragma once
// Runs the asset list report without a window: connects through the module's
// connection module (so the session gets its role, language settings and
// company), checks the choices against the database, runs the chosen statement
// and writes its rows as CSV, the report as PDF and/or as a workbook.

#include "batch_options.h"

#include <QTextStream>

#include <functional>

namespace asset_list {
class AssetListData;
}

namespace cli {

// 141: the reader of standard output went away (128 + SIGPIPE, as a shell reports it).
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitBadInput = 2, ExitBrokenPipe = 141 };

// Called once the report's data chain exists, before any of its statements
// runs: a caller that follows the run (a test) connects to its data sets.
using ChainWatcher = std::function<void(asset_list::AssetListData &)>;

// Qt's own messages (a missing XDG_RUNTIME_DIR, a damaged image) are English
// and meant for developers: this program's standard error is for its users.
// Call before the application object exists.
void keepQtMessagesOffStandardError();

ExitCode runBatch(BatchOptions options, QTextStream &err, const ChainWatcher &watch = {});

} // namespace cli
