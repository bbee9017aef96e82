#include "output_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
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

// What a target that is no regular file is.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("é uma pasta");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("é um dispositivo");
    if (S_ISFIFO(mode)) return QStringLiteral("é um pipe nomeado");
    if (S_ISSOCK(mode)) return QStringLiteral("é um socket");
    return QStringLiteral("não é um arquivo comum");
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

[[noreturn]] void fail(const QString &verb, const QByteArray &path, const QString &cause)
{
    throw std::runtime_error(
        QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(verb, displayPath(path), cause).toStdString());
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
            if (!S_ISREG(st.st_mode)) return refused + kindOf(st.st_mode) + QStringLiteral(", não um arquivo comum.");
            // Replacing goes through a new file, which would ignore the flag.
            if (::access(t.path.constData(), W_OK) != 0) return refused + QStringLiteral("o arquivo existente é somente leitura.");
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

OutputSet::OutputSet(QList<OutputTarget> targets)
{
    try {
        create(std::move(targets));
    } catch (...) {
        removeTemporaries();
        throw;
    }
}

void OutputSet::create(QList<OutputTarget> targets)
{
    for (OutputTarget &t : targets) {
        File f;
        f.target = std::move(t);
        // Standard output is copied from a file of the temporary folder.
        const QByteArray folder = f.target.path == "-" ? QFile::encodeName(QDir::tempPath()) : split(f.target.path).folder;
        f.dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (f.dirFd < 0) fail(QStringLiteral("criar"), f.target.path, systemCause(errno, folder));
        m_files << f;  // closed by removeTemporaries() from here on
        File &added = m_files.last();
        for (int attempt = 0;; ++attempt) {
            added.tempName = ".relacao-bens-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
            const int fd = ::openat(added.dirFd, added.tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                break;
            }
            if (errno != EEXIST || attempt > 10) {
                const int error = errno;
                added.tempName.clear();
                fail(QStringLiteral("criar"), added.target.path, systemCause(error, folder));
            }
        }
        // A folder whose name Qt cannot spell is reached through its open descriptor.
        const QString folderText = QFile::decodeName(folder);
        added.writePath = QFile::encodeName(folderText) == folder
                              ? folderText + u'/' + QString::fromLatin1(added.tempName)
                              : QStringLiteral("/proc/self/fd/%1/%2").arg(added.dirFd).arg(QString::fromLatin1(added.tempName));
    }
}

OutputSet::~OutputSet()
{
    removeTemporaries();
}

void OutputSet::removeTemporaries()
{
    for (File &f : m_files) {
        if (!f.committed && !f.tempName.isEmpty()) ::unlinkat(f.dirFd, f.tempName.constData(), 0);
        if (f.dirFd >= 0) ::close(f.dirFd);
        f.dirFd = -1;
        f.tempName.clear();
    }
}

QString OutputSet::forUser(int i, QString message) const
{
    const QString shown = m_files[i].target.path == "-" ? QStringLiteral("(saída padrão)") : displayPath(m_files[i].target.path);
    return message.replace(m_files[i].writePath, shown);
}

void OutputSet::commit(FILE *out)
{
    for (File &f : m_files) {
        if (f.target.path == "-") {
            const int fd = ::openat(f.dirFd, f.tempName.constData(), O_RDONLY | O_CLOEXEC);
            bool ok = fd >= 0;
            char buffer[65536];
            for (ssize_t n; ok && (n = ::read(fd, buffer, sizeof buffer)) != 0;)
                ok = n > 0 && std::fwrite(buffer, 1, size_t(n), out) == size_t(n);
            if (fd >= 0) ::close(fd);
            if (!ok || std::fflush(out) != 0)
                throw std::runtime_error("Não foi possível escrever na saída padrão.");
            continue;
        }
    }
    // The files in place together: an existing target is kept under a second
    // name until every rename is done (a hard link, so it never goes missing;
    // moved aside where the disk has no hard links), and a rename that fails
    // puts back what the earlier ones replaced.
    struct Step {
        File *file;
        QByteArray name, backup;  // backup empty: the target did not exist
        bool movedAside = false;
    };
    QList<Step> steps;
    // Everything as it was: the targets replaced before `done` and those moved aside.
    const auto restore = [&](qsizetype done) {
        for (qsizetype k = steps.size() - 1; k >= 0; --k) {
            const Step &st = steps[k];
            if (k < done && st.backup.isEmpty()) ::unlinkat(st.file->dirFd, st.name.constData(), 0);
            else if (k < done || st.movedAside)
                ::renameat(st.file->dirFd, st.backup.constData(), st.file->dirFd, st.name.constData());
            st.file->committed = false;
        }
    };
    const auto dropBackups = [&] {
        for (const Step &st : steps)
            if (!st.backup.isEmpty()) ::unlinkat(st.file->dirFd, st.backup.constData(), 0);
    };
    // `done`: how many targets were already replaced.
    const auto failed = [&](const File &f, int error, qsizetype done) {
        restore(done);
        dropBackups();
        QString message = QStringLiteral("Não foi possível substituir o arquivo %1: %2")
                              .arg(displayPath(f.target.path), systemCause(error, split(f.target.path).folder));
        if (m_files.size() > 1) message += QStringLiteral(". Nenhuma das saídas foi gravada; os arquivos existentes ficaram como estavam.");
        throw std::runtime_error(message.toStdString());
    };
    for (File &f : m_files) {
        if (f.target.path == "-") continue;
        steps << Step{&f, split(f.target.path).name, {}};
        Step &st = steps.last();
        const QByteArray backup = f.tempName + ".anterior";
        struct stat now {};
        if (::fstatat(f.dirFd, st.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode)) {
            steps.removeLast();
            failed(f, EISDIR, 0);
        }
        if (::linkat(f.dirFd, st.name.constData(), f.dirFd, backup.constData(), 0) == 0) {
            st.backup = backup;
        } else if (errno != ENOENT) {
            if (::renameat(f.dirFd, st.name.constData(), f.dirFd, backup.constData()) != 0) {
                const int error = errno;
                steps.removeLast();
                failed(f, error, 0);
            }
            st.backup = backup;
            st.movedAside = true;
        }
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        File &f = *steps[i].file;
        if (::renameat(f.dirFd, f.tempName.constData(), f.dirFd, steps[i].name.constData()) != 0)
            failed(f, errno == ENOENT ? ETEMPGONE : errno, i);
        f.committed = true;
    }
    dropBackups();
}

} // namespace cli
