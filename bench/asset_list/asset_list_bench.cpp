// Times the synthetic and the analytic asset statements on a large demo
// database through relacao-bens --csv, and the same rewritten statements run
// by the sqlite3 shell on the same files, and prints both times and the ratio.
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
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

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
    QString keep;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--assets" && i + 1 < args.size()) assets = args[++i].toInt();
        else if (args[i] == u"--repeat" && i + 1 < args.size()) repeat = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep" && i + 1 < args.size()) keep = args[++i];
        else {
            std::fputs("Uso: asset-list-bench [--assets N] [--repeat K] [--keep PASTA]\n", stderr);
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
    const QString folder = keep.isEmpty() ? temp.filePath(QStringLiteral("demo")) : keep;
    const QString rolePassword = QString::number(QRandomGenerator::system()->generate64(), 36).toUpper();
    demo::DemoOptions o;
    o.out = folder;
    o.assets = assets;
    o.rolePassword = rolePassword;
    demo::generateDemoDatabase(o);
    print(QStringLiteral("Banco de demonstração com %1 bens em %2").arg(assets).arg(folder));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ATRIO_PASSWORD"), QLatin1String(demo::kDemoPassword));
    env.insert(QStringLiteral("ATRIO_ROLE_PASSWORD"), rolePassword);
    env.insert(QStringLiteral("ATRIO_BENCH_ROLE_PASSWORD"), rolePassword);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.path());
    const QStringList connection = {QStringLiteral("--server"), QStringLiteral("sqlite:") + folder, QStringLiteral("--user"),
                                    QLatin1String(demo::kDemoUser)};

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
    return 0;
}
