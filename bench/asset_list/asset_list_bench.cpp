// Times the synthetic and the analytic asset statements on a large demo
// database through relacao-bens --csv, and the same rewritten statements run
// by the sqlite3 shell on the same files, and prints both times and the ratio;
// then the three outputs a user asks for most (analytic PDF, synthetic
// workbook, CSV), each as a whole program, with its time and its peak memory.
#include "cli/csv_export.h"
#include "data/query.h"
#include "demo/demo_generator.h"
#include "embedded_db/embedded_server.h"
#include "embedded_db/schema.h"
#include "reports/asset_list/asset_list_run.h"
#include "reports/asset_list/asset_list_sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void print(const QString &s)
{
    std::fputs((s + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const QString &program, const QStringList &args, const QProcessEnvironment &env, const QByteArray &input = {},
             int expectedExit = 0)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double s = t.elapsed() / 1000.0;
    QByteArray err = p.readAllStandardError();
    // The extension's session keeps a prepared statement until its functions
    // are dropped, after the shell's close has already complained: harmless.
    if (err.contains("unable to close due to unfinalized statements")) err.clear();
    if (p.exitCode() != expectedExit || (expectedExit == 0 && !err.isEmpty()))
        qFatal("%s falhou (%d): %s", qPrintable(program), p.exitCode(), err.constData());
    return s;
}

struct ProgramFigures {
    double seconds = 0;
    double peakMb = 0;  // maximum resident set size, 1000 kB to the MB
};

// A program run to its end with its standard output to /dev/null, timed, and
// the peak of its resident memory as the kernel counts it for that child
// alone (wait4), as /usr/bin/time reports it.
ProgramFigures measured(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    // Everything the child needs is made before the fork.
    std::vector<QByteArray> argBytes{QFile::encodeName(program)}, envBytes;
    for (const QString &a : args) argBytes.push_back(a.toUtf8());
    for (const QString &e : env.toStringList()) envBytes.push_back(e.toUtf8());
    std::vector<char *> argv, envp;
    for (QByteArray &a : argBytes) argv.push_back(a.data());
    for (QByteArray &e : envBytes) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s falhou", qPrintable(program));
    return {t.elapsed() / 1000.0, usage.ru_maxrss * 1024 / 1e6};
}

// The statement as the shell must run it: rewritten, and its parameters set
// with .parameter (NULL for a parameter without value).
QByteArray shellScript(const QString &folder, const data::Query &q, const QString &extension, int times)
{
    QString script = QStringLiteral(".load %1\n").arg(extension);
    for (const QString &schema : embedded_db::schemaNames())
        script += QStringLiteral("ATTACH DATABASE '%1' AS %2;\n").arg(QDir(folder).filePath(schema + ".db"), schema);
    for (const data::Param &p : q.params()) {
        QString v = QStringLiteral("NULL");
        if (!p.isNull()) v = p.value().typeId() == QMetaType::QDateTime
                                 ? QStringLiteral("\"'%1'\"").arg(embedded_db::dateToText(p.value().toDateTime()))
                                 : p.value().toString();
        script += QStringLiteral(".parameter set :%1 %2\n").arg(p.name(), v);
    }
    const QString sql = embedded_db::rewrite(q.sqlText());
    for (int i = 0; i < times; ++i) script += sql + QStringLiteral(";\n");
    return script.toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int assets = 20000, repeat = 3;
    QString keep, database;
    bool outputsOnly = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--assets" && i + 1 < args.size()) assets = args[++i].toInt();
        else if (args[i] == u"--repeat" && i + 1 < args.size()) repeat = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep" && i + 1 < args.size()) keep = args[++i];
        else if (args[i] == u"--database" && i + 1 < args.size()) database = args[++i];
        else if (args[i] == u"--outputs-only") outputsOnly = true;
        else {
            std::fputs("Uso: asset-list-bench [--assets N | --database PASTA] [--repeat K] [--keep PASTA] [--outputs-only]\n",
                       stderr);
            return 2;
        }
    }
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Both built by this project; their paths are given by the build.
    const QString program = QStringLiteral(RELACAO_BENS_EXE);
    const QString extension = QStringLiteral(ORACLE_EXTENSION_PATH);
    if (shell.isEmpty() || !QFile::exists(program)) {
        std::fputs("asset-list-bench: sqlite3 ou relacao-bens não encontrado\n", stderr);
        return 2;
    }

    QTemporaryDir temp;
    QString folder = database;
    QString rolePassword = qEnvironmentVariable("ATRIO_ROLE_PASSWORD");
    if (database.isEmpty()) {
        folder = keep.isEmpty() ? temp.filePath(QStringLiteral("demo")) : keep;
        rolePassword = QString::number(QRandomGenerator::system()->generate64(), 36).toUpper();
        demo::DemoOptions o;
        o.out = folder;
        o.assets = assets;
        o.rolePassword = rolePassword;
        demo::generateDemoDatabase(o);
        print(QStringLiteral("Banco de demonstração com %1 bens em %2").arg(assets).arg(folder));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ATRIO_PASSWORD"), QLatin1String(demo::kDemoPassword));
    env.insert(QStringLiteral("ATRIO_ROLE_PASSWORD"), rolePassword);
    env.insert(QStringLiteral("ATRIO_BENCH_ROLE_PASSWORD"), rolePassword);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.path());
    const QStringList connection = {QStringLiteral("--server"), QStringLiteral("sqlite:") + folder, QStringLiteral("--user"),
                                    QLatin1String(demo::kDemoUser)};

    if (!outputsOnly) {
        // What relacao-bens spends before its statement: start, logon, session set-up, company list.
        std::vector<double> startTimes;
        for (int i = 0; i <= repeat; ++i)
            startTimes.push_back(timed(program, connection + QStringList{"--empresa", "999999", "--csv", "/dev/null"}, env, {}, 2));
        const double start = median(startTimes);
        print(QStringLiteral("relacao-bens sem a consulta (início, logon, sessão): %1 s").arg(start, 0, 'f', 3));

        data::Connection session;
        session.setDatabase(QStringLiteral("sqlite:") + folder);
        session.setUserName(QLatin1String(demo::kDemoUser));
        session.setPassword(QLatin1String(demo::kDemoPassword));
        session.setMappingRules(true);
        session.open();
        data::Query role(&session);
        role.setSqlText(QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY \"%1\"").arg(rolePassword));
        role.execSql();

        for (const bool synthetic : {true, false}) {
            std::vector<double> module;
            for (int i = 0; i <= repeat; ++i) {
                const double s = timed(program, connection + QStringList{"--formato", synthetic ? "sintetico" : "analitico", "--tipo",
                                                                       "todos", "--csv", "/dev/null"}, env);
                if (i > 0) module.push_back(s - start);  // the first run warms the page cache
            }
            asset_list::Choices c;
            c.tipo = asset_list::Tipo::Todos;
            c.formato = synthetic ? asset_list::Formato::Sintetico : asset_list::Formato::Analitico;
            data::Query q;
            asset_list::prepareAssetStatement(q, synthetic ? asset_list::sqlSintetico() : asset_list::sqlAnalitico(), c);
            asset_list::bindAssetStatement(q, c, c.formato);
            // The same statement and CSV output inside this process, without the
            // start of a program and the logon around it.
            std::vector<double> inProcess;
            for (int i = 0; i <= repeat; ++i) {
                data::Query r(&session);
                asset_list::prepareAssetStatement(r, synthetic ? asset_list::sqlSintetico() : asset_list::sqlAnalitico(), c);
                asset_list::bindAssetStatement(r, c, c.formato);
                QElapsedTimer t;
                t.start();
                r.open();
                cli::writeCsv(r, QStringLiteral("/dev/null"));
                if (i > 0) inProcess.push_back(t.elapsed() / 1000.0);
            }
            const QStringList shellArgs{QDir(folder).filePath(QStringLiteral("main.db"))};
            QProcessEnvironment shellEnv = env;
    #ifdef SHELL_PRELOAD
            // The shell is not ours: its own allocations at exit are not our leaks.
            shellEnv.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SHELL_PRELOAD));
            shellEnv.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    #endif
            timed(shell, shellArgs, shellEnv, shellScript(folder, q, extension, 1));
            const double bare = (timed(shell, shellArgs, shellEnv, shellScript(folder, q, extension, repeat))
                                 - timed(shell, shellArgs, shellEnv, shellScript(folder, q, extension, 0)))
                                / repeat;
            const double m = median(module);
            const double p = median(inProcess);
            print(QStringLiteral("%1: relacao-bens --csv %2 s (razão %3); consulta e CSV no processo %4 s (razão %5); "
                                 "instrução no sqlite3 %6 s. Meta: razão até 1,3")
                      .arg(synthetic ? QStringLiteral("Sintético") : QStringLiteral("Analítico"))
                      .arg(m, 0, 'f', 3)
                      .arg(m / bare, 0, 'f', 2)
                      .arg(p, 0, 'f', 3)
                      .arg(p / bare, 0, 'f', 2)
                      .arg(bare, 0, 'f', 3));
        }
    }

    // The three outputs, each a whole program writing a file (both ownerships,
    // option "Todos", every company).
    const struct {
        const char *what;
        QStringList options;
        QString file;
    } outputs[] = {
        {"PDF analítico", {"--formato", "analitico", "--pdf"}, temp.filePath(QStringLiteral("lista.pdf"))},
        {"planilha sintética", {"--formato", "sintetico", "--xlsx"}, temp.filePath(QStringLiteral("lista.xlsx"))},
        {"CSV analítico", {"--formato", "analitico", "--csv"}, temp.filePath(QStringLiteral("lista.csv"))},
    };
    for (const auto &o : outputs) {
        const ProgramFigures f = measured(program, connection + QStringList{"--tipo", "todos"} + o.options + QStringList{o.file}, env);
        print(QStringLiteral("%1: %2 s, pico de memória %3 MB, arquivo de %4 MB")
                  .arg(QString::fromUtf8(o.what))
                  .arg(f.seconds, 0, 'f', 1)
                  .arg(f.peakMb, 0, 'f', 1)
                  .arg(QFileInfo(o.file).size() / 1e6, 0, 'f', 1));
        QFile::remove(o.file);
    }
    return 0;
}
