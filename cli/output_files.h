#pragma once
// The output files of a run. Checked before anything runs: each target is a
// regular file, a new name, a character device or a named pipe; no two outputs
// are the same file, and no output is a file the run reads. Written all or
// nothing: every writer writes a staged file, readable by its owner only,
// beside its target, and the targets are replaced only when all were written,
// keeping their mode. Standard output, a device and a named pipe are written
// into, from a file staged in the temporary folder. Staged names carry the
// run's id and a lock the run holds, so an interrupted run's files are removed
// by its signal handler, and a killed run's by the next run in that folder.
// Paths are the bytes the user gave (a file name need not be UTF-8); "-" is
// standard output.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>

#include <stdexcept>
#include <sys/stat.h>

namespace cli {

// The reader of standard output or of a named pipe went away: the run ends
// quietly, as other Unix tools do.
struct BrokenPipe : std::runtime_error {
    BrokenPipe() : std::runtime_error("broken pipe") {}
};

struct OutputTarget {
    QString option;   // "--csv", "--pdf", ...
    QByteArray path;  // as given; "-" for standard output
};

// A path's bytes in a message.
QString displayPath(const QByteArray &path);

// Why the outputs cannot be written, in Portuguese; empty when they can.
// `inputs` are files the run reads (the password file, the files of the
// database folder); an output may be none of them.
QString checkOutputs(const QList<OutputTarget> &outputs, const QList<QByteArray> &inputs);

// The files of a folder (the embedded database's), to pass as inputs above.
QList<QByteArray> filesOfFolder(const QByteArray &folder);

class OutputSet {
public:
    // Creates one temporary file per target; throws data::FileError with a
    // Portuguese message when one cannot be created (the others are removed).
    explicit OutputSet(QList<OutputTarget> targets);
    ~OutputSet();  // removes every temporary file not committed
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;

    int size() const { return int(m_files.size()); }
    const OutputTarget &target(int i) const { return m_files[i].target; }
    // The path a writer writes the i-th output to.
    QString writePath(int i) const { return m_files[i].writePath; }
    // A writer's error text, naming the target instead of the temporary file.
    QString forUser(int i, QString message) const;

    // Writes every stream target ("-" to `out`), then moves every staged file
    // onto its target. Throws data::FileError when a target cannot be
    // written or replaced, BrokenPipe when the reader of a stream went away.
    void commit(FILE *out = stdout);

private:
    // A folder the run stages in, with the lock that marks its files as a live run's.
    struct Folder {
        dev_t dev = 0;
        ino_t ino = 0;
        QByteArray path;
        QByteArray runId;  // ".relacao-bens-" and 16 hex digits: begins every name staged there
        int dirFd = -1;
        int lockFd = -1;
        int watch = -1;
    };
    struct File {
        OutputTarget target;
        int folder = -1;
        bool stream = false;  // standard output, a device or a named pipe: written into
        QByteArray tempName;  // in the folder
        QString writePath;
        struct stat atStart {};  // the target's own entry (lstat) when the run started
        bool existedAtStart = false;
        bool committed = false;
    };
    int folderFor(const QByteArray &path);
    void create(QList<OutputTarget> targets);
    void removeTemporaries();
    void writeStream(File &f, FILE *out);
    void giveTargetMode(const File &f, const struct stat *existing);
    mode_t m_umask = 022;
    QList<Folder> m_folders;
    QList<File> m_files;
};

// Removes what runs killed before they ended left in `dirFd`: the staged files
// whose lock no live run holds. Called for each folder a run stages in.
void removeLeftovers(int dirFd);

} // namespace cli
