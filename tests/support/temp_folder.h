#pragma once
// The temporary folder in tests: pointing TMPDIR elsewhere for a while, and
// counting the files this process holds open there (named or not).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace test_support {

// Points TMPDIR somewhere else for the life of the object.
struct TempFolder {
    QByteArray old = qgetenv("TMPDIR");
    explicit TempFolder(const QString &path) { qputenv("TMPDIR", QFile::encodeName(path)); }
    ~TempFolder() { old.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old); }
};

// Files of this process open in `folder`, named or not.
inline int openFilesIn(const QString &folder)
{
    int n = 0;
    for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().startsWith(folder + '/')) ++n;
    return n;
}

} // namespace test_support
