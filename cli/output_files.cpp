/*
 * Checks the output paths of a run before it starts and words the reason when they cannot be used.
 * checkOutputs() first looks at each target alone, collecting an identity for each, then compares
 * those identities with one another and with the input files, which filesOfFolder() can list.
 * Identities come from stat(), not from the path text, so a link or a "./" does not hide a match.
 */
#include "output_files.h"

#include "data/staged_file.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace cli {

namespace {

struct Split {
    QByteArray folder, name;
};

// "out.csv" gives "." and "out.csv", "/out.csv" gives "/" and "out.csv", "a/b.csv" gives "a" and
// "b.csv".
Split split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// A file's identity: device and inode of an existing file, or of its folder and
// its name for a new one. Two paths name the same file when these match,
// whatever their text (links, "./", "..").
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    QByteArray name;
    // While false, the identity equals nothing, not even another unknown one; standard output and
    // character devices rely on this.
    bool known = false;
    bool operator==(const Identity &o) const { return known && o.known && dev == o.dev && ino == o.ino && name == o.name; }
};

Identity identityOf(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) return {st.st_dev, st.st_ino, {}, true};
    const Split s = split(path);
    // Only a missing file falls back to its folder and name; with any other failure the identity
    // stays unknown and matches nothing.
    if (errno == ENOENT && ::stat(s.folder.constData(), &st) == 0) return {st.st_dev, st.st_ino, s.name, true};
    return {};
}

} // namespace

QString displayPath(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QString checkOutputs(const QList<OutputTarget> &outputs, const QList<QByteArray> &inputs)
{
    QList<Identity> ids;
    for (const OutputTarget &t : outputs) {
        if (t.path == "-") {
            if (outputs.size() > 1)
                return QStringLiteral("A saída padrão (%1 -) só pode ser usada como a única saída.").arg(t.option);
            // The placeholder keeps ids in step with outputs, which the loops below index
            // together.
            ids << Identity{};
            continue;
        }
        const QString problem = data::targetProblem(t.path);
        if (!problem.isEmpty())
            return QStringLiteral("A saída %1 %2 não pode ser gravada: %3.").arg(t.option, displayPath(t.path), problem);
        // A character device (/dev/null) is no file another output could be.
        struct stat st {};
        ids << (::stat(t.path.constData(), &st) == 0 && S_ISCHR(st.st_mode) ? Identity{} : identityOf(t.path));
    }
    for (int i = 0; i < outputs.size(); ++i) {
        // Stopping at i compares each pair once and names the earlier option first in the message.
        for (int j = 0; j < i; ++j)
            if (ids[i] == ids[j])
                return QStringLiteral("As saídas %1 e %2 são o mesmo arquivo (%3).")
                    .arg(outputs[j].option, outputs[i].option, displayPath(outputs[i].path));
        for (const QByteArray &input : inputs)
            if (ids[i] == identityOf(input))
                return QStringLiteral("A saída %1 %2 é um arquivo que esta execução lê (%3): escolha outro nome.")
                    .arg(outputs[i].option, displayPath(outputs[i].path), displayPath(input));
    }
    return QString();
}

QList<QByteArray> filesOfFolder(const QByteArray &folder)
{
    QList<QByteArray> files;
    DIR *dir = ::opendir(folder.constData());
    // A folder that cannot be opened yields an empty list, not an error.
    if (!dir) return files;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") files << folder + '/' + name;
    }
    ::closedir(dir);
    return files;
}

} // namespace cli
