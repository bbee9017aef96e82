#pragma once
// A file written whole or not at all: the one way every output of the module
// reaches the disk. Part of the data layer.
//
// A regular file (or a new name) is staged beside its target, readable by its
// owner only, under a name that carries a lock of this process; the folder is
// held by a descriptor from staging to the final rename, and every step works
// relative to it. The writer writes through the staged file's descriptor; the
// commit writes out and checks what it holds, gives it the target's mode (and
// owner and group where the user may set them) or a new file's mode, and
// renames it onto the target. A link named as the target stands for the file
// it names. A character device, a named pipe and standard output ("-") are
// written into: their file is staged without a name in the temporary folder
// and copied into them at the commit. A folder, a socket, a block device and
// a read-only file are refused. What was not committed is removed when the
// object goes, on an interruption (interruption.h) and, after a kill, by the
// next staging in that folder.

#include "data/error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace data {

// The reader of standard output or of a named pipe went away: a program ends
// quietly, as other Unix tools do.
class BrokenPipe : public FileError {
public:
    BrokenPipe();
};

// Why nothing can be written under `target` (the bytes a user gave), in
// Portuguese, without a final stop; empty when it can be written.
QString targetProblem(const QByteArray &target);

class StagedFile {
public:
    // Stages the file; throws FileError with a Portuguese message naming the
    // target (or the temporary folder, for a stream) when it cannot.
    explicit StagedFile(const QByteArray &target);
    explicit StagedFile(const QString &target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // The staged file as a Qt device, open for writing, buffered; write
    // failures show at flush() and commit().
    QIODevice &device();
    // The staged file's name through its descriptor, for a library that opens
    // the file it writes by name.
    QString pathThroughDescriptor() const;
    // Writes out what the device holds, so that it is in the file; throws
    // FileError when it could not be written (a full disk).
    void flush();
    // Throws FileError: the target could not be written, for `cause`.
    [[noreturn]] void fail(const QString &cause) const;
    // The target as messages name it; "(saída padrão)" for "-".
    QString shownName() const;
    // The target as given.
    const QByteArray &target() const;

    // Puts the file in place (see commitTogether).
    void commit();

    struct Parts;  // its insides, defined where it is written

private:
    friend void commitTogether(const QList<StagedFile *> &files);
    std::unique_ptr<Parts> m;
};

// Puts every file in place, or none: the streams are written into first (one
// that cannot be written leaves the files as they were), then the files
// replace their targets together, no signal between them; when one cannot,
// those already replaced are put back. Throws FileError naming the target
// that failed, BrokenPipe when the reader of a stream went away.
void commitTogether(const QList<StagedFile *> &files);

// Removes what processes killed before they committed left in `dirFd`: the
// staged files whose lock no live process holds.
void removeLeftovers(int dirFd);

} // namespace data
