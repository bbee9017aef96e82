#pragma once
// A program run on a small disk: a tmpfs of a few kilobytes mounted over a
// folder, in a user and mount namespace of the run's own, so that no privilege
// is needed and nothing outside the run sees it. Filled, it is a full disk.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace test_support {

struct SmallDiskRun {
    bool available = true;  // false: this machine gives no namespace of our own
    int code = -1;
    QString err;
    QByteArray out;
};

struct SmallDisk {
    explicit SmallDisk(const QString &folder, const QString &size = QStringLiteral("4k"), bool filled = true,
                       const QString &redirect = {})
        : folder(folder), size(size), filled(filled), redirect(redirect)
    {
    }
    QString folder;  // must exist
    QString size;
    bool filled;  // full before the program starts
    QString redirect;  // a shell redirection of the program's standard output (" > 'file'"), or empty
};

inline SmallDiskRun runOnSmallDisk(const SmallDisk &disk, const QString &program, const QStringList &args,
                                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    SmallDiskRun run;
    run.available = QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")}) == 0;
    if (!run.available) return run;
    const QString fill = disk.filled ? QStringLiteral("head -c 1073741824 /dev/zero > \"$1/.cheio\" 2>/dev/null; ") : QString();
    const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 99; %2shift; exec \"$@\"%3")
                               .arg(disk.size, fill, disk.redirect);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                   script, QStringLiteral("sh"), disk.folder, program} + args);
    if (!p.waitForFinished(120000)) {
        run.err = QStringLiteral("timeout");
        return run;
    }
    run.available = p.exitCode() != 99;
    run.code = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    run.out = p.readAllStandardOutput();
    return run;
}

} // namespace test_support
