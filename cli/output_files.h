#pragma once
// The output files of a run. Checked before anything runs: each target is a
// regular file or a new name, no two outputs are the same file, and no output
// is a file the run reads. Written all or nothing: every writer writes a
// temporary file beside its target, and the targets are replaced only when all
// were written. Paths are the bytes the user gave (a file name need not be
// UTF-8); "-" is standard output.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>

namespace cli {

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
    // Creates one temporary file per target; throws std::runtime_error with a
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

    // Moves every temporary file onto its target ("-": copies it to `out`).
    // Throws std::runtime_error when a target cannot be replaced.
    void commit(FILE *out = stdout);

private:
    struct File {
        OutputTarget target;
        int dirFd = -1;
        QByteArray tempName;  // in the target's folder
        QString writePath;
        bool committed = false;
    };
    void create(QList<OutputTarget> targets);
    void removeTemporaries();
    QList<File> m_files;
};

} // namespace cli
