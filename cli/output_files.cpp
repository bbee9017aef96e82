#include "output_files.h"

#include "data/error.h"
#include "data/interruption.h"
#include "data/temporary_folder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

struct Split {
    QByteArray folder, name;
};

Split split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// What an entry that is no regular file is.
QString whatItIs(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("uma pasta");
    if (S_ISLNK(mode)) return QStringLiteral("um link simbólico");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("um dispositivo");
    if (S_ISFIFO(mode)) return QStringLiteral("um pipe nomeado");
    if (S_ISSOCK(mode)) return QStringLiteral("um socket");
    return QStringLiteral("algo que não é um arquivo comum");
}

// A file's identity: device and inode of an existing file, or of its folder and
// its name for a new one. Two paths name the same file when these match,
// whatever their text (links, "./", "..").
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    QByteArray name;
    bool known = false;
    bool operator==(const Identity &o) const { return known && o.known && dev == o.dev && ino == o.ino && name == o.name; }
};

Identity identityOf(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) return {st.st_dev, st.st_ino, {}, true};
    const Split s = split(path);
    if (errno == ENOENT && ::stat(s.folder.constData(), &st) == 0) return {st.st_dev, st.st_ino, s.name, true};
    return {};
}

bool isStream(mode_t mode)
{
    return S_ISCHR(mode) || S_ISFIFO(mode);
}

// By the mode bits, as for anyone else when the user is root (who could write anyway).
bool isReadOnly(const QByteArray &path, const struct stat &st)
{
    if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
    return ::access(path.constData(), W_OK) != 0;
}

// Not a system error: the temporary file of an output vanished before its rename.
constexpr int ETEMPGONE = -1;

// A system error of creating or replacing a file, in Portuguese.
QString systemCause(int error, const QByteArray &folder)
{
    switch (error) {
    case ENOENT: return QStringLiteral("a pasta %1 não existe").arg(displayPath(folder));
    case ENOTDIR: return QStringLiteral("%1 não é uma pasta").arg(displayPath(folder));
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão para gravar na pasta %1").arg(displayPath(folder));
    case EROFS: return QStringLiteral("o disco da pasta %1 é somente leitura").arg(displayPath(folder));
    case ENOSPC:
    case EDQUOT: return QStringLiteral("não há espaço livre no disco");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
    case EISDIR: return QStringLiteral("o caminho indica uma pasta, não um arquivo");
    case ETEMPGONE: return QStringLiteral("o arquivo temporário da saída foi removido antes de tomar o nome final");
    default: return QStringLiteral("erro %1 do sistema").arg(error);
    }
}

// Why no file could be staged in the temporary folder, naming it and TMPDIR.
QString temporaryFolderProblem(int error)
{
    const QByteArray folder = QFile::encodeName(data::temporaryFolder());
    QString cause;
    switch (error) {
    case ENOENT: cause = QStringLiteral("a pasta não existe"); break;
    case ENOTDIR: cause = QStringLiteral("o caminho não é uma pasta"); break;
    case EACCES:
    case EPERM: cause = QStringLiteral("sem permissão para gravar nela"); break;
    default: cause = systemCause(error, folder);
    }
    return QStringLiteral("Não foi possível criar um arquivo provisório na pasta temporária %1 (variável TMPDIR): %2.")
        .arg(displayPath(folder), cause);
}

[[noreturn]] void fail(const QString &verb, const QByteArray &path, const QString &cause)
{
    throw data::FileError(QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(verb, displayPath(path), cause));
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
            ids << Identity{};
            continue;
        }
        const QString refused = QStringLiteral("A saída %1 %2 não pode ser gravada: ").arg(t.option, displayPath(t.path));
        struct stat st {};
        if (::stat(t.path.constData(), &st) == 0) {
            // A character device (/dev/null) or a named pipe is written into.
            if (isStream(st.st_mode)) {
                ids << (S_ISCHR(st.st_mode) ? Identity{} : identityOf(t.path));
                continue;
            }
            if (!S_ISREG(st.st_mode)) return refused + QStringLiteral("é %1, não um arquivo comum.").arg(whatItIs(st.st_mode));
            // Replacing goes through a new file, which would ignore the mode.
            if (isReadOnly(t.path, st)) return refused + QStringLiteral("o arquivo existente é somente leitura.");
        } else if (errno == ENAMETOOLONG) {
            return refused + QStringLiteral("o nome do arquivo é longo demais.");
        }
        if (split(t.path).name.isEmpty()) return refused + QStringLiteral("o caminho indica uma pasta, não um arquivo.");
        ids << identityOf(t.path);
    }
    for (int i = 0; i < outputs.size(); ++i) {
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
    if (!dir) return files;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") files << folder + '/' + name;
    }
    ::closedir(dir);
    return files;
}

namespace {

constexpr char kStagePrefix[] = ".relacao-bens-";
constexpr char kLockSuffix[] = ".lock";

// The lock a run holds on a folder while it has files staged there: a file
// locked with flock(), named after the run. Made anew when another run took the
// name for a dead one's between its creation and its lock.
int takeLock(int dirFd, const QByteArray &name)
{
    const int fd = ::openat(dirFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

QByteArray newRunId()
{
    return kStagePrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

} // namespace

void removeLeftovers(int dirFd)
{
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0) ::close(own);
        return;
    }
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(dir)) names << QByteArray(e->d_name);
    ::closedir(dir);
    for (const QByteArray &lockName : std::as_const(names)) {
        if (!lockName.startsWith(kStagePrefix) || !lockName.endsWith(kLockSuffix)) continue;
        const int fd = ::openat(dirFd, lockName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Locked: its run is alive. Free: the run ended without removing its files.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const QByteArray run = lockName.chopped(int(sizeof kLockSuffix) - 1);
            for (const QByteArray &name : std::as_const(names)) {
                if (!name.startsWith(run) || name == lockName) continue;
                // A backup with no other name is a target's only copy (moved
                // aside where the disk has no hard links): left for the user.
                struct stat st {};
                if (name.endsWith(".anterior") && ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                    && st.st_nlink < 2)
                    continue;
                ::unlinkat(dirFd, name.constData(), 0);
            }
            ::unlinkat(dirFd, lockName.constData(), 0);
        }
        ::close(fd);
    }
}

OutputSet::OutputSet(QList<OutputTarget> targets)
{
    m_umask = ::umask(0);
    ::umask(m_umask);
    try {
        create(std::move(targets));
    } catch (...) {
        removeTemporaries();
        throw;
    }
}

int OutputSet::folderFor(const QByteArray &path)
{
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -errno;
    struct stat st {};
    ::fstat(dirFd, &st);
    for (int i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].dev == st.st_dev && m_folders[i].ino == st.st_ino) {
            ::close(dirFd);
            return i;
        }
    removeLeftovers(dirFd);
    Folder folder{st.st_dev, st.st_ino, path, {}, dirFd};
    m_folders << folder;  // closed by removeTemporaries() from here on
    Folder &added = m_folders.last();
    for (int attempt = 0; added.lockFd < 0; ++attempt) {
        added.runId = newRunId();
        added.lockFd = takeLock(dirFd, added.runId + kLockSuffix);
        if (added.lockFd < 0 && ((errno != EEXIST && errno != EAGAIN) || attempt > 10)) {
            const int error = errno;
            m_folders.removeLast();
            ::close(dirFd);
            return -error;
        }
    }
    added.watch = data::interruption::watch(dirFd, added.runId);
    return int(m_folders.size()) - 1;
}

void OutputSet::create(QList<OutputTarget> targets)
{
    for (OutputTarget &t : targets) {
        File f;
        f.target = std::move(t);
        const bool standardOutput = f.target.path == "-";
        if (!standardOutput) {
            f.existedAtStart = ::lstat(f.target.path.constData(), &f.atStart) == 0;
            struct stat followed {};
            f.stream = ::stat(f.target.path.constData(), &followed) == 0 && isStream(followed.st_mode);
        }
        // A stream is copied from a file of the temporary folder.
        const QByteArray folder = standardOutput || f.stream ? QFile::encodeName(data::temporaryFolder()) : split(f.target.path).folder;
        f.stream = f.stream || standardOutput;
        const int index = folderFor(folder);
        if (index < 0) {
            if (f.stream) throw data::FileError(temporaryFolderProblem(-index));
            fail(QStringLiteral("criar"), f.target.path, systemCause(-index, folder));
        }
        f.folder = index;
        const int dirFd = m_folders[index].dirFd;
        m_files << f;  // removed by removeTemporaries() from here on
        File &added = m_files.last();
        added.tempName = m_folders[index].runId + '-' + QByteArray::number(m_files.size()) + ".tmp";
        // Readable by the owner only until it takes its target's mode.
        const int fd = ::openat(dirFd, added.tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            added.tempName.clear();
            if (added.stream) throw data::FileError(temporaryFolderProblem(error));
            fail(QStringLiteral("criar"), added.target.path, systemCause(error, folder));
        }
        ::close(fd);
        // A folder whose name Qt cannot spell is reached through its open descriptor.
        const QString folderText = QFile::decodeName(folder);
        added.writePath = QFile::encodeName(folderText) == folder
                              ? folderText + u'/' + QString::fromLatin1(added.tempName)
                              : QStringLiteral("/proc/self/fd/%1/%2").arg(dirFd).arg(QString::fromLatin1(added.tempName));
    }
}

OutputSet::~OutputSet()
{
    removeTemporaries();
}

void OutputSet::removeTemporaries()
{
    for (File &f : m_files) {
        // With what a writer staged beside it under the same name.
        if (!f.committed && !f.tempName.isEmpty())
            data::interruption::removeEntries(m_folders[f.folder].dirFd, f.tempName.constData());
        f.tempName.clear();
    }
    for (Folder &folder : m_folders) {
        data::interruption::unwatch(folder.watch);
        if (folder.lockFd >= 0) {
            ::unlinkat(folder.dirFd, (folder.runId + kLockSuffix).constData(), 0);
            ::close(folder.lockFd);
        }
        ::close(folder.dirFd);
    }
    m_folders.clear();
}

QString OutputSet::forUser(int i, QString message) const
{
    const File &f = m_files[i];
    const QString shown = f.target.path == "-" ? QStringLiteral("(saída padrão)") : displayPath(f.target.path);
    message.replace(f.writePath, shown);
    // A stream is staged in the temporary folder: a full or broken one is the cause.
    if (f.stream)
        message += QStringLiteral(" (a saída é preparada na pasta temporária %1, variável TMPDIR)")
                       .arg(displayPath(m_folders[f.folder].path));
    return message;
}

void OutputSet::writeStream(File &f, FILE *out)
{
    const bool standardOutput = f.target.path == "-";
    const QString name = standardOutput ? QStringLiteral("na saída padrão") : QStringLiteral("em %1").arg(displayPath(f.target.path));
    const auto failed = [&](int error) {
        if (error == EPIPE) throw BrokenPipe();
        throw data::FileError(
            QStringLiteral("Não foi possível escrever %1: %2").arg(name, systemCause(error, split(f.target.path).folder)));
    };
    int target = -1;
    if (!standardOutput) {
        // A named pipe waits here for its reader, as for any writer.
        target = ::open(f.target.path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        struct stat now {};
        if (target < 0) failed(errno);
        if (::fstat(target, &now) != 0 || !isStream(now.st_mode)) {
            ::close(target);
            throw data::FileError(QStringLiteral("Não foi possível escrever %1: desde o início da execução, deixou de ser "
                                                 "um dispositivo ou um pipe nomeado.")
                                      .arg(name));
        }
    }
    const int fd = ::openat(m_folders[f.folder].dirFd, f.tempName.constData(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    char buffer[65536];
    for (ssize_t n; !error && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            error = errno;
        } else if (standardOutput) {
            if (std::fwrite(buffer, 1, size_t(n), out) != size_t(n)) error = errno ? errno : EIO;
        } else {
            for (ssize_t done = 0, w; !error && done < n; done += w)
                if ((w = ::write(target, buffer + done, size_t(n - done))) < 0) error = errno;
        }
    }
    if (!error && standardOutput && std::fflush(out) != 0) error = errno ? errno : EIO;
    if (fd >= 0) ::close(fd);
    if (target >= 0) ::close(target);
    if (error) failed(error);
    f.committed = true;
    data::interruption::removeEntries(m_folders[f.folder].dirFd, f.tempName.constData());
}

// The staged file takes the mode of the file it replaces (and its owner and
// group where the user may set them), or a new file's mode.
void OutputSet::giveTargetMode(const File &f, const struct stat *existing)
{
    const int dirFd = m_folders[f.folder].dirFd;
    mode_t mode = 0666 & ~m_umask;
    if (existing) {
        if (::fchownat(dirFd, f.tempName.constData(), existing->st_uid, existing->st_gid, AT_SYMLINK_NOFOLLOW) != 0)
            ::fchownat(dirFd, f.tempName.constData(), uid_t(-1), existing->st_gid, AT_SYMLINK_NOFOLLOW);
        mode = existing->st_mode & 0777;
    }
    ::fchmodat(dirFd, f.tempName.constData(), mode, 0);
}

// Kept in one piece: the checks of each target, its backup and the undoing of
// every earlier step share the list of steps, and the all-or-nothing rule is
// checked by reading them together.
void OutputSet::commit(FILE *out)
{
    // Streams first: one that cannot be written leaves the files as they were.
    for (File &f : m_files)
        if (f.stream) writeStream(f, out);

    // No signal cuts the renames in two: an interruption waits for their end.
    data::interruption::Hold hold;
    // The files in place together: an existing target is kept under a second
    // name until every rename is done (a hard link, so it never goes missing;
    // moved aside where the disk has no hard links), and a rename that fails
    // puts back what the earlier ones replaced.
    struct Step {
        File *file;
        int dirFd;
        QByteArray name, backup;  // backup empty: the target did not exist
        bool movedAside = false;
    };
    QList<Step> steps;
    // Everything as it was: the targets replaced before `done` and those moved aside.
    const auto restore = [&](qsizetype done) {
        for (qsizetype k = steps.size() - 1; k >= 0; --k) {
            const Step &st = steps[k];
            if (k < done && st.backup.isEmpty()) ::unlinkat(st.dirFd, st.name.constData(), 0);
            else if (k < done || st.movedAside)
                ::renameat(st.dirFd, st.backup.constData(), st.dirFd, st.name.constData());
            st.file->committed = false;
        }
    };
    const auto dropBackups = [&] {
        for (const Step &st : steps)
            if (!st.backup.isEmpty()) ::unlinkat(st.dirFd, st.backup.constData(), 0);
    };
    // `done`: how many targets were already replaced.
    const auto failed = [&](const File &f, const QString &cause, qsizetype done) {
        restore(done);
        dropBackups();
        QString message = QStringLiteral("Não foi possível substituir o arquivo %1: %2").arg(displayPath(f.target.path), cause);
        if (m_files.size() > 1) message += QStringLiteral(". Nenhuma das saídas foi gravada; os arquivos existentes ficaram como estavam.");
        throw data::FileError(message);
    };
    const auto failedWith = [&](const File &f, int error, qsizetype done) {
        failed(f, systemCause(error, split(f.target.path).folder), done);
    };
    for (File &f : m_files) {
        if (f.stream) continue;
        const int dirFd = m_folders[f.folder].dirFd;
        steps << Step{&f, dirFd, split(f.target.path).name, {}};
        Step &st = steps.last();
        const QByteArray backup = f.tempName.chopped(4) + ".anterior";
        // What the name is now: what the user chose at the start, or a regular
        // file put there since; never a folder, a special file or a link that
        // appeared meanwhile, which the rename would silently replace.
        struct stat now {};
        const bool exists = ::fstatat(dirFd, st.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISDIR(now.st_mode)) {
            steps.removeLast();
            failedWith(f, EISDIR, 0);
        }
        // A link the user named is replaced as before; one that took the name since is not.
        const bool sameLink = f.existedAtStart && S_ISLNK(f.atStart.st_mode) && S_ISLNK(now.st_mode)
                              && now.st_dev == f.atStart.st_dev && now.st_ino == f.atStart.st_ino;
        if (exists && !S_ISREG(now.st_mode) && !sameLink) {
            steps.removeLast();
            failed(f, QStringLiteral("desde o início da execução, o nome passou a indicar %1").arg(whatItIs(now.st_mode)), 0);
        }
        // The mode of what the user sees under the name (through a link).
        struct stat shown {};
        const bool existing = exists && ::fstatat(dirFd, st.name.constData(), &shown, 0) == 0 && S_ISREG(shown.st_mode);
        giveTargetMode(f, existing ? &shown : nullptr);
        if (::linkat(dirFd, st.name.constData(), dirFd, backup.constData(), 0) == 0) {
            st.backup = backup;
        } else if (errno != ENOENT) {
            if (::renameat(dirFd, st.name.constData(), dirFd, backup.constData()) != 0) {
                const int error = errno;
                steps.removeLast();
                failedWith(f, error, 0);
            }
            st.backup = backup;
            st.movedAside = true;
        }
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        File &f = *steps[i].file;
        if (::renameat(steps[i].dirFd, f.tempName.constData(), steps[i].dirFd, steps[i].name.constData()) != 0)
            failedWith(f, errno == ENOENT ? ETEMPGONE : errno, i);
        f.committed = true;
    }
    dropBackups();
    // Nothing staged is left: the run's locks go too.
    removeTemporaries();
}

} // namespace cli
