#include "data/staged_file.h"

#include "data/interruption.h"
#include "data/temporary_folder.h"

#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

constexpr char kStagePrefix[] = ".relacao-bens-";
constexpr char kLockSuffix[] = ".lock";
constexpr char kBackupSuffix[] = ".anterior";
// Not a system error: the staged file vanished before its rename.
constexpr int ETEMPGONE = -1;

struct Split {
    QByteArray folder, name;
};

Split split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

bool isStream(mode_t mode)
{
    return S_ISCHR(mode) || S_ISFIFO(mode);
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

// By the mode bits, as for anyone else when the user is root (who could write anyway).
bool isReadOnly(const QByteArray &path, const struct stat &st)
{
    if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
    return ::access(path.constData(), W_OK) != 0;
}

// A system error of creating or replacing a file in `folder`, in Portuguese.
QString systemCause(int error, const QByteArray &folder)
{
    switch (error) {
    case ENOENT: return QStringLiteral("a pasta %1 não existe").arg(shown(folder));
    case ENOTDIR: return QStringLiteral("%1 não é uma pasta").arg(shown(folder));
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão para gravar na pasta %1").arg(shown(folder));
    case EROFS: return QStringLiteral("o disco da pasta %1 é somente leitura").arg(shown(folder));
    case ENOSPC:
    case EDQUOT: return QStringLiteral("não há espaço livre no disco");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
    case EISDIR: return QStringLiteral("o caminho indica uma pasta, não um arquivo");
    case ETEMPGONE: return QStringLiteral("o arquivo temporário da saída foi removido antes de tomar o nome final");
    default: return QStringLiteral("erro %1 do sistema").arg(error);
    }
}

// Writing into the staged file failed: a full disk, a quota or a size limit.
QString writeCause()
{
    return QStringLiteral("falha na gravação; verifique o espaço livre no disco");
}

// Why no file could be staged in the temporary folder, naming it and TMPDIR.
QString temporaryFolderProblem(int error)
{
    const QByteArray folder = QFile::encodeName(temporaryFolder());
    QString cause;
    switch (error) {
    case ENOENT: cause = QStringLiteral("a pasta não existe"); break;
    case ENOTDIR: cause = QStringLiteral("o caminho não é uma pasta"); break;
    case EACCES:
    case EPERM: cause = QStringLiteral("sem permissão para gravar nela"); break;
    default: cause = systemCause(error, folder);
    }
    return QStringLiteral("Não foi possível criar um arquivo provisório na pasta temporária %1 (variável TMPDIR): %2.")
        .arg(shown(folder), cause);
}

// The file a link names, link after link; `path` itself when it is no link.
// Empty, with the cause in `error`, when the links cannot be read.
QByteArray followLinks(QByteArray path, int *error)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), to.data(), size_t(to.size()));
        if (n < 0 || n >= to.size()) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        to.truncate(n);
        path = to.startsWith('/') ? to : split(path).folder + '/' + to;
    }
    *error = ELOOP;
    return {};
}

// The lock a process holds on its staged file: a file locked with flock(),
// named after the staged file. Made anew when another process took the name
// for a dead one's between its creation and its lock.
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

QByteArray newId()
{
    return kStagePrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

// A file of the temporary folder without a name, so that nothing is left
// there whatever ends the program. -1 with errno set when it cannot be made.
int unnamedTemporaryFile()
{
    const QByteArray folder = QFile::encodeName(temporaryFolder());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    // A file system without unnamed files: one made and unlinked at once.
    const QByteArray name = folder + '/' + newId() + ".tmp";
    fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::unlink(name.constData());
    return fd;
}

// The staged file as a Qt device: writes are gathered and written out in
// blocks (a PDF writer writes a few bytes at a time); the first failure's
// error is kept for the message.
class Device : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) { open(QIODevice::WriteOnly); }

    bool writeOut()
    {
        for (qsizetype done = 0; !m_error && done < m_buffer.size();) {
            const ssize_t w = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
            if (w < 0 && errno != EINTR) m_error = errno ? errno : EIO;
            if (w > 0) done += w;
        }
        m_offset += m_buffer.size();
        m_buffer.clear();
        return !m_error;
    }
    int error() const { return m_error; }

    bool seek(qint64 pos) override
    {
        if (!writeOut() || ::lseek(m_fd, pos, SEEK_SET) != pos) return false;
        m_offset = pos;
        return QIODevice::seek(pos);
    }
    qint64 size() const override
    {
        struct stat st {};
        return std::max<qint64>(::fstat(m_fd, &st) == 0 ? st.st_size : 0, m_offset + m_buffer.size());
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_error) return -1;
        m_buffer.append(data, len);
        if (m_buffer.size() >= kBlock && !writeOut()) return -1;
        return len;
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;
    int m_fd;
    int m_error = 0;
    qint64 m_offset = 0;  // where the buffer begins in the file
    QByteArray m_buffer;
};

} // namespace

BrokenPipe::BrokenPipe() : FileError(QStringLiteral("broken pipe")) {}

QString targetProblem(const QByteArray &target)
{
    if (target == "-") return {};
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        // A character device (/dev/null) or a named pipe is written into.
        if (isStream(st.st_mode)) return {};
        if (S_ISDIR(st.st_mode)) return QStringLiteral("o caminho indica uma pasta, não um arquivo");
        if (!S_ISREG(st.st_mode)) return QStringLiteral("é %1, não um arquivo comum").arg(whatItIs(st.st_mode));
        // Replacing goes through a new file, which would ignore the mode.
        if (isReadOnly(target, st)) return QStringLiteral("o arquivo existente é somente leitura");
    } else if (errno == ENAMETOOLONG) {
        return QStringLiteral("o nome do arquivo é longo demais");
    }
    if (split(target).name.isEmpty()) return QStringLiteral("o caminho indica uma pasta, não um arquivo");
    return {};
}

struct StagedFile::Parts {
    QByteArray target;  // as given
    bool standardOutput = false;
    bool stream = false;  // standard output, a device or a named pipe: written into
    // A regular file's: its folder and name (links followed), the folder's
    // descriptor, the lock and the interruption's watch.
    QByteArray folder, name;
    QByteArray id;  // begins the names of the staged file, its lock and its backup
    int dirFd = -1;
    int lockFd = -1;
    int watch = -1;
    int fd = -1;  // the staged file
    mode_t umask = 022;
    bool committed = false;
    std::unique_ptr<Device> device;

    QByteArray stagedName() const { return id + ".tmp"; }
    QByteArray backupName() const { return id + kBackupSuffix; }
    [[noreturn]] void fail(const QString &cause) const;
    [[noreturn]] void failedToStage(int error) const;
    void stageStream();
    void stageBeside();
    void finishWriting();
    void writeIntoStream();
    void giveTargetMode(const struct stat *existing) const;
    void release();
};

QString StagedFile::shownName() const
{
    return m->standardOutput ? QStringLiteral("(saída padrão)") : shown(m->target);
}

void StagedFile::Parts::fail(const QString &cause) const
{
    QString message = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                          .arg(standardOutput ? QStringLiteral("(saída padrão)") : shown(target), cause);
    // A stream is staged in the temporary folder: a full or broken one is the cause.
    if (stream)
        message += QStringLiteral(" (a saída é preparada na pasta temporária %1, variável TMPDIR)").arg(temporaryFolder());
    throw FileError(message);
}

void StagedFile::Parts::failedToStage(int error) const
{
    if (stream) throw FileError(temporaryFolderProblem(error));
    fail(systemCause(error, folder));
}

StagedFile::StagedFile(const QString &target) : StagedFile(QFile::encodeName(target)) {}

StagedFile::StagedFile(const QByteArray &target) : m(std::make_unique<Parts>())
{
    m->target = target;
    m->umask = ::umask(0);
    ::umask(m->umask);
    m->standardOutput = target == "-";
    const QString problem = targetProblem(target);
    if (!problem.isEmpty()) m->fail(problem);
    struct stat st {};
    m->stream = m->standardOutput || (::stat(target.constData(), &st) == 0 && isStream(st.st_mode));
    try {
        if (m->stream) m->stageStream();
        else m->stageBeside();
    } catch (...) {
        m->release();
        throw;
    }
    m->device = std::make_unique<Device>(m->fd);
}

void StagedFile::Parts::stageStream()
{
    fd = unnamedTemporaryFile();
    if (fd < 0) failedToStage(errno);
}

void StagedFile::Parts::stageBeside()
{
    int error = 0;
    const QByteArray file = followLinks(target, &error);
    if (file.isEmpty()) fail(systemCause(error, split(target).folder));
    folder = split(file).folder;
    name = split(file).name;
    dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) failedToStage(errno);
    removeLeftovers(dirFd);
    for (int attempt = 0; lockFd < 0; ++attempt) {
        id = newId();
        lockFd = takeLock(dirFd, id + kLockSuffix);
        if (lockFd < 0 && ((errno != EEXIST && errno != EAGAIN) || attempt > 10)) failedToStage(errno);
    }
    watch = interruption::watch(dirFd, id);
    // Readable by the owner only until it takes its target's mode.
    fd = ::openat(dirFd, stagedName().constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) failedToStage(errno);
}

StagedFile::~StagedFile()
{
    m->release();
}

// Closes what the staged file holds; what was not committed goes, with the lock.
void StagedFile::Parts::release()
{
    device.reset();
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (dirFd < 0) return;
    if (!committed && !id.isEmpty()) ::unlinkat(dirFd, stagedName().constData(), 0);
    interruption::unwatch(watch);
    watch = -1;
    if (lockFd >= 0) {
        ::unlinkat(dirFd, (id + kLockSuffix).constData(), 0);
        ::close(lockFd);
        lockFd = -1;
    }
    ::close(dirFd);
    dirFd = -1;
}

QIODevice &StagedFile::device()
{
    return *m->device;
}

QString StagedFile::pathThroughDescriptor() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m->fd);
}

void StagedFile::flush()
{
    if (!m->device->writeOut()) m->fail(writeCause());
}

void StagedFile::fail(const QString &cause) const
{
    m->fail(cause);
}

const QByteArray &StagedFile::target() const
{
    return m->target;
}

void StagedFile::commit()
{
    commitTogether({this});
}

// Everything written is in the file and on the disk, or the cause is told.
void StagedFile::Parts::finishWriting()
{
    if (!device->writeOut()) fail(writeCause());
    if (!stream && ::fdatasync(fd) != 0) fail(writeCause());
}

void StagedFile::Parts::writeIntoStream()
{
    const QString where = standardOutput ? QStringLiteral("na saída padrão") : QStringLiteral("em %1").arg(shown(target));
    const auto failed = [&](int error) {
        if (error == EPIPE) throw BrokenPipe();
        throw FileError(QStringLiteral("Não foi possível escrever %1: %2").arg(where, systemCause(error, split(target).folder)));
    };
    int out = STDOUT_FILENO;
    if (!standardOutput) {
        // A named pipe waits here for its reader, as for any writer.
        out = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out < 0) failed(errno);
        struct stat now {};
        if (::fstat(out, &now) != 0 || !isStream(now.st_mode)) {
            ::close(out);
            throw FileError(QStringLiteral("Não foi possível escrever %1: desde o início da execução, deixou de ser "
                                           "um dispositivo ou um pipe nomeado.")
                                .arg(where));
        }
    }
    int error = 0;
    char buffer[65536];
    off_t at = 0;
    for (ssize_t n; !error && (n = ::pread(fd, buffer, sizeof buffer, at)) != 0; at += n) {
        if (n < 0) {
            error = errno;
            break;
        }
        for (ssize_t done = 0, w; !error && done < n; done += std::max<ssize_t>(w, 0))
            if ((w = ::write(out, buffer + done, size_t(n - done))) < 0 && errno != EINTR) error = errno;
    }
    if (!standardOutput) ::close(out);
    if (error) failed(error);
    committed = true;
}

// The staged file takes the mode of the file it replaces (and its owner and
// group where the user may set them), or a new file's mode.
void StagedFile::Parts::giveTargetMode(const struct stat *existing) const
{
    mode_t mode = 0666 & ~umask;
    if (existing) {
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) ::fchown(fd, uid_t(-1), existing->st_gid);
        mode = existing->st_mode & 0777;
    }
    ::fchmod(fd, mode);
}

namespace {

// The files of a commit taking their targets' names together: an existing
// target is kept under a second name until every rename is done (a hard
// link, so it never goes missing; moved aside where the disk has no hard
// links), and a rename that fails puts back what the earlier ones replaced.
class Replacement {
public:
    explicit Replacement(bool several) : m_several(several) {}

    // Checks what the name is now, gives the staged file its mode and keeps
    // the target's backup.
    void prepare(StagedFile::Parts &f);
    void renameAll();
    void dropBackups();

private:
    struct Step {
        StagedFile::Parts *file;
        QByteArray backup;  // empty: the target did not exist
        bool movedAside = false;
    };
    // Everything as it was, the targets replaced before `done` too; then the message.
    [[noreturn]] void failed(const StagedFile::Parts &f, const QString &cause, qsizetype done);
    [[noreturn]] void failedWith(const StagedFile::Parts &f, int error, qsizetype done)
    {
        failed(f, systemCause(error, f.folder), done);
    }
    void restore(qsizetype done);

    bool m_several;
    QList<Step> m_steps;
};

void Replacement::prepare(StagedFile::Parts &f)
{
    // A regular file or nothing, as at the start; never a folder, a special
    // file or a link that took the name meanwhile, which the rename would
    // silently replace.
    struct stat now {};
    const bool exists = ::fstatat(f.dirFd, f.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(now.st_mode)) failedWith(f, EISDIR, 0);
    if (exists && !S_ISREG(now.st_mode))
        failed(f, QStringLiteral("desde o início da execução, o nome passou a indicar %1").arg(whatItIs(now.st_mode)), 0);
    f.giveTargetMode(exists ? &now : nullptr);
    if (::linkat(f.dirFd, f.name.constData(), f.dirFd, f.backupName().constData(), 0) == 0) {
        m_steps << Step{&f, f.backupName()};
    } else if (errno != ENOENT) {
        if (::renameat(f.dirFd, f.name.constData(), f.dirFd, f.backupName().constData()) != 0) failedWith(f, errno, 0);
        m_steps << Step{&f, f.backupName(), true};
    } else {
        m_steps << Step{&f, {}};
    }
}

void Replacement::renameAll()
{
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        StagedFile::Parts &f = *m_steps[i].file;
        if (::renameat(f.dirFd, f.stagedName().constData(), f.dirFd, f.name.constData()) != 0)
            failedWith(f, errno == ENOENT ? ETEMPGONE : errno, i);
        f.committed = true;
    }
}

void Replacement::dropBackups()
{
    for (const Step &st : m_steps)
        if (!st.backup.isEmpty()) ::unlinkat(st.file->dirFd, st.backup.constData(), 0);
}

void Replacement::restore(qsizetype done)
{
    for (qsizetype k = m_steps.size() - 1; k >= 0; --k) {
        const Step &st = m_steps[k];
        const int dirFd = st.file->dirFd;
        if (k < done && st.backup.isEmpty()) ::unlinkat(dirFd, st.file->name.constData(), 0);
        else if (k < done || st.movedAside) ::renameat(dirFd, st.backup.constData(), dirFd, st.file->name.constData());
        st.file->committed = false;
    }
}

void Replacement::failed(const StagedFile::Parts &f, const QString &cause, qsizetype done)
{
    restore(done);
    dropBackups();
    QString message = QStringLiteral("Não foi possível substituir o arquivo %1: %2").arg(shown(f.target), cause);
    if (m_several) message += QStringLiteral(". Nenhuma das saídas foi gravada; os arquivos existentes ficaram como estavam.");
    throw FileError(message);
}

} // namespace

void commitTogether(const QList<StagedFile *> &files)
{
    for (StagedFile *f : files) f->m->finishWriting();
    // Streams first: one that cannot be written leaves the files as they were.
    for (StagedFile *f : files)
        if (f->m->stream) f->m->writeIntoStream();
    {
        // No signal cuts the renames in two: an interruption waits for their end.
        interruption::Hold hold;
        Replacement replacement(files.size() > 1);
        for (StagedFile *f : files)
            if (!f->m->stream) replacement.prepare(*f->m);
        replacement.renameAll();
        replacement.dropBackups();
    }
    // Nothing staged is left: the locks go too.
    for (StagedFile *f : files) f->m->release();
}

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
        // Locked: its process is alive. Free: the process ended without removing its files.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const QByteArray owner = lockName.chopped(int(sizeof kLockSuffix) - 1);
            for (const QByteArray &name : std::as_const(names)) {
                if (!name.startsWith(owner) || name == lockName) continue;
                // A backup with no other name is a target's only copy (moved
                // aside where the disk has no hard links): left for the user.
                struct stat st {};
                if (name.endsWith(kBackupSuffix) && ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                    && st.st_nlink < 2)
                    continue;
                ::unlinkat(dirFd, name.constData(), 0);
            }
            ::unlinkat(dirFd, lockName.constData(), 0);
        }
        ::close(fd);
    }
}

} // namespace data
