// Benchmark of the embedded engine: times the demo generator at a benchmark
// size, then one grouped scan of the depreciation ledger run through the data
// layer (rewriter, session functions, data::Query) against the same statement
// run by the sqlite3 command-line shell on the same files, and prints the ratio.

#include "data/connection.h"
#include "data/db_error.h"
#include "data/query.h"
#include "demo/demo_generator.h"
#include "embedded_db/embedded_server.h"
#include "embedded_db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// One text serves both runs: with a date bound it keeps the ledger rows up to that date; with NULL
// bound, NVL puts the row's own date on the right side, so any row that has a DATA_REFERENCIA
// passes. The comparison therefore still runs per row in the null case.
const char *const kScan =
    "SELECT CC.ID_BEM, SUM(CC.VALOR) VALOR\n"
    "  FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC\n"
    " WHERE CC.DATA_REFERENCIA <= NVL(:DATA_BASE, CC.DATA_REFERENCIA)\n"
    " GROUP BY CC.ID_BEM";

// Works on its own copy, so the caller's order stays. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3. The vector must not be empty; main keeps repeat at 1 or more
// for this.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const QString &s)
{
    std::fputs((s + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Seconds the sqlite3 shell takes to run `sql` `times` times on the database
// folder, less the time of a run that only attaches the files.
double shellSeconds(const QString &shell, const QString &folder, const QString &sql, const QString &dataBase, int times)
{
    // One whole shell process with the statement n times in its script. With n = 0 it still
    // starts, attaches the files and sets the parameter, which is the fixed cost taken off below.
    auto run = [&](int n) {
        QString script;
        for (const QString &schema : embedded_db::schemaNames())
            script += QStringLiteral("ATTACH DATABASE '%1' AS %2;\n").arg(QDir(folder).filePath(schema + QStringLiteral(".db")), schema);
        // The double quotes belong to the shell's command line and the single quotes to SQL, so
        // the parameter becomes a text value. The rows are still produced and formatted, then
        // dropped.
        script += QStringLiteral(".parameter set :DATA_BASE \"'%1'\"\n.output /dev/null\n").arg(dataBase);
        for (int i = 0; i < n; ++i) script += sql + QStringLiteral(";\n");
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(shell, {QDir(folder).filePath(QStringLiteral("main.db"))});
        p.write(script.toUtf8());
        // End of input is what makes the shell leave after its last statement; with the channel
        // open, the wait loop below would not end.
        p.closeWriteChannel();
        while (!p.waitForFinished(100)) p.readAllStandardOutput();
        p.readAllStandardOutput();
        const double s = t.elapsed() / 1000.0;
        const QByteArray err = p.readAllStandardError();
        // Text on standard error counts as a failure even with exit code 0, so a statement that
        // failed cannot pass for a fast one. The exception type is the one main catches.
        if (p.exitCode() != 0 || !err.isEmpty()) throw data::DbError(QStringLiteral("sqlite3 falhou: ") + QString::fromUtf8(err));
        return s;
    };
    run(1);  // warm the page cache
    // The fixed cost cancels out: with 5 times, 2.6 s for the full script and 0.1 s for the empty
    // one give (2.6 - 0.1) / 5 = 0.5 s. This is a mean, while the data layer's figure is a median.
    return (run(times) - run(0)) / times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int assets = 20000, repeat = 5;
    QString keep;
    const QStringList args = app.arguments().mid(1);
    // An option that takes a value is accepted only with another argument after it; as the last
    // word it falls through to the usage text and exit code 2.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--assets" && i + 1 < args.size()) assets = args[++i].toInt();
        else if (args[i] == u"--repeat" && i + 1 < args.size()) repeat = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep" && i + 1 < args.size()) keep = args[++i];
        else {
            std::fputs("Uso: embedded-bench [--assets N] [--repeat K] [--keep PASTA]\n", stderr);
            return 2;
        }
    }
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::fputs("embedded-bench: o programa sqlite3 não foi encontrado (pacote sqlite3)\n", stderr);
        return 2;
    }

    // The folder is deleted when main returns. A database written to the --keep path lies outside
    // it and stays.
    QTemporaryDir temp;
    const QString folder = keep.isEmpty() ? temp.filePath(QStringLiteral("demo")) : keep;
    try {
        // A throwaway database: its role password only has to match the session below.
        const QString rolePassword = QString::number(QRandomGenerator::system()->generate64(), 36).toUpper();
        demo::DemoOptions o;
        o.out = folder;
        o.assets = assets;
        o.rolePassword = rolePassword;
        QElapsedTimer t;
        t.start();
        const demo::DemoSummary s = demo::generateDemoDatabase(o);
        print(QStringLiteral("Gerador de demonstração (--assets %1): %2 s, %3 lançamentos no razão")
                  .arg(assets).arg(t.elapsed() / 1000.0, 0, 'f', 2).arg(s.ledgerEntries));

        data::Connection c;
        c.setDatabase(QStringLiteral("sqlite:") + folder);
        c.setUserName(QLatin1String(demo::kDemoUser));
        c.setPassword(QLatin1String(demo::kDemoPassword));
        c.setMappingRules(true);
        c.open();
        data::Query setUp(&c);
        setUp.setSqlText(QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY \"%1\"").arg(rolePassword));
        setUp.execSql();

        const QDate base(2025, 6, 30);
        // The two cases differ in how many rows the filter lets through: first the ledger up to
        // the base date, then without a limit.
        for (const bool withDate : {true, false}) {
            data::Query q(&c);
            q.setSqlText(QString::fromLatin1(kScan));
            if (withDate) q.paramByName(QStringLiteral("DATA_BASE")).setValue(base);
            else q.paramByName(QStringLiteral("DATA_BASE")).clear(data::ftTimeStamp);
            std::vector<double> times;
            int rows = 0;
            // Runs repeat + 1 times and drops the first. Each round closes the query first, so
            // that open executes the statement again; the row count is read inside the timed span.
            for (int i = 0; i <= repeat; ++i) {
                q.close();
                t.restart();
                q.open();
                rows = q.recordCount();
                if (i > 0) times.push_back(t.elapsed() / 1000.0);  // the first run warms the page cache
            }
            const double layer = median(times);
            const QString dataBase = withDate ? embedded_db::dateToText(QDateTime(base, QTime(0, 0), Qt::UTC)) : QString();
            // The shell gets the rewritten text, as the embedded engine would run it. No extension
            // is loaded here, so that text has to work with the shell's own functions.
            QString sql = embedded_db::rewrite(QString::fromLatin1(kScan));
            // The shell's parameter is set as quoted text and cannot carry a null, so NULL is
            // written into the statement itself and the parameter goes unused.
            if (!withDate) sql.replace(QStringLiteral(":DATA_BASE"), QStringLiteral("NULL"));
            const double native = shellSeconds(shell, folder, sql, dataBase, repeat);
            print(QStringLiteral("Varredura agrupada do razão, DATA_BASE %1 (%2 linhas):")
                      .arg(withDate ? base.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("nula")).arg(rows));
            print(QStringLiteral("  data::Query no banco embutido: %1 s (mediana de %2)").arg(layer, 0, 'f', 3).arg(repeat));
            print(QStringLiteral("  mesma instrução no sqlite3:    %1 s").arg(native, 0, 'f', 3));
            // Above 1 the data layer is slower: 0.6 s against 0.5 s prints 1.20.
            print(QStringLiteral("  razão:                         %1").arg(layer / native, 0, 'f', 2));
        }
    } catch (const data::DbError &e) {
        std::fprintf(stderr, "embedded-bench: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
