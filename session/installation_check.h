#pragma once
// The installation check (session layer): with the connection text a host
// would pass, runs in turn each step a working installation needs — the Qt
// driver's plugin, the client libraries it loads, the net service name, the
// logon, the role, the language settings, the company, a count of the assets
// the user may see, and each statement the reports run — and tells each one's
// outcome with what to do when it failed. It opens its own session, never the module's connection; no
// password appears in its texts.

#include "connection_text.h"

#include <QString>

#include <functional>
#include <vector>

namespace data {
class Query;
}

namespace session {

enum class CheckStatus {
    Passed = 0,
    Failed = 1,
    NotApplicable = 2,  // the step means nothing for this engine (passes)
    Skipped = 3,        // not run: a step it needs failed
};

struct CheckStep {
    QString title;
    CheckStatus status = CheckStatus::Passed;
    QString result;    // what was found, or why it failed or did not run
    QString whatToDo;  // when it failed
};

// A statement the module runs, as the check tries it on the server: what the
// user knows it as, and how to give a query its text and every parameter.
struct ShippedStatement {
    QString title;
    std::function<void(data::Query &)> prepare;
};

// Runs the steps, calling `report` after each one, in order; returns the
// number of steps that failed. A failed step makes the later ones that need
// it skipped, each still reported. After the session's steps, each of
// `statements` is run so that the server parses it and checks every object
// and grant it needs, returning no row. Needs an application object (Qt
// loads its SQL drivers only with one).
int runInstallationCheck(const ConnectionText &values, const std::vector<ShippedStatement> &statements,
                         const std::function<void(const CheckStep &)> &report);

// The schema-qualified tables `sql` reads (ATRIO_FIS, ATRIO_GER and ATRIO_MAT;
// upper case, each once, in order of appearance).
QStringList tablesRead(const QString &sql);

} // namespace session
