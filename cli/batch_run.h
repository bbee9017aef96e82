#pragma once
// Runs the asset list report without a window: connects through the module's
// connection module (so the session gets its role, language settings and
// company), checks the choices against the database, runs the chosen statement
// and writes its rows as CSV, the report as PDF and/or as a workbook.

#include "batch_options.h"

#include <QTextStream>

namespace cli {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitBadInput = 2 };

ExitCode runBatch(BatchOptions options, QTextStream &err);

} // namespace cli
