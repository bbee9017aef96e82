#pragma once
// A program stopped while it reads its password from a named pipe, to look at
// the process at that moment: whether it made itself non-dumpable (the kernel
// then gives its /proc entries to root instead of to the user it runs as).
// As root the program runs as "nobody" through setpriv, so that the owner
// tells the two apart.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

// The owner of /proc/PID/environ of `program` while it waits on the password
// pipe, and the user it runs as; "@" in `args` stands for the pipe's path.
// Returns false when the program never opened the pipe.
inline bool ownerWhileReadingPassword(const QString &program, QStringList args, uid_t *owner, uid_t *runAs)
{
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QByteArray pipe = QFile::encodeName(dir.filePath("senha"));
    if (::mkfifo(pipe.constData(), 0666) != 0 || ::chmod(pipe.constData(), 0666) != 0) return false;
    args.replaceInStrings("@", dir.filePath("senha"));
    QProcess p;
    *runAs = ::geteuid();
    if (*runAs == 0) {
        *runAs = 65534;
        p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args);
    } else {
        p.start(program, args);
    }
    if (!p.waitForStarted()) return false;
    int writer = -1;
    QElapsedTimer waited;
    waited.start();
    while ((writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && p.state() == QProcess::Running
           && waited.elapsed() < 30000)
        QThread::msleep(5);
    struct stat st {};
    const bool seen = writer >= 0
                      && ::stat(QStringLiteral("/proc/%1/environ").arg(p.processId()).toLocal8Bit().constData(), &st) == 0;
    *owner = st.st_uid;
    if (writer >= 0) ::close(writer);
    p.kill();
    p.waitForFinished();
    return seen;
}

} // namespace test_support
