#pragma once
// The demo database generator: a realistic, deterministic embedded database
// of the suite (companies, categories, assets with their invoices, monthly
// depreciation ledgers, revaluations, write-offs and aggregated items),
// written through embedded_db::DatabaseWriter so that a failed run leaves
// nothing behind. Used by atrio-demo-db and by tests that need a full data set.

#include "embedded_db/password_hash.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace demo {

// What the demo generator writes, and where.
struct DemoOptions {
    QString out;                  // the database folder to create; must not exist
    int assets = 300;             // number of assets (20000 for benchmarks)
    quint64 seed = 1;             // the same seed always gives the same data
    bool empty = false;           // schema, users, role and companies only
    QString rolePassword;         // the installation's password of the role ATRIO_USER
    int passwordIterations = embedded_db::kDefaultPasswordIterations;
    // Called as each stage starts ("empresas", "cadastros", "bens", "razão", "gravação").
    std::function<void(const QString &stage)> progress;
};

// Counts of what the generator wrote, for its report.
struct DemoSummary {
    int companies = 0;
    int assets = 0;
    int ledgerEntries = 0;
    int revaluations = 0;
    int writeOffs = 0;
    int aggregates = 0;
};

// About the disk space the database of `assets` assets takes (the empty
// database and some 5 KB an asset, most of it the depreciation ledger),
// rounded up: 1,000,000 assets take about 5 GB.
qint64 estimatedDiskBytes(int assets);

// The demo user and its password (demo database only).
inline const char *const kDemoUser = "DEMO";
inline const char *const kDemoPassword = "demo";

// Ledgers run monthly up to the end of this month; every date of the data set
// is fixed, so a seed gives the same database on any day.
QDate ledgerEnd();

// Writes the database. Throws data::DbError with a message in Portuguese.
DemoSummary generateDemoDatabase(const DemoOptions &options);

// Command line of atrio-demo-db: --out PATH [--assets N] [--seed S] [--empty] [--help].
struct CommandLine {
    enum Result { Run, Help, Error } result = Run;
    DemoOptions options;
    QString error;  // the message for Error
};
CommandLine parseCommandLine(const QStringList &arguments);  // without the program name
QString helpText();

} // namespace demo
