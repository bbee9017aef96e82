#pragma once
// The output files of a run, checked before anything runs: each target is a
// regular file, a new name, a character device or a named pipe; no two outputs
// are the same file, and no output is a file the run reads. Each is written
// into a data::StagedFile, and the run puts them in place together, all or
// nothing (data::commitTogether). Paths are the bytes the user gave (a file
// name need not be UTF-8); "-" is standard output.

#include <QByteArray>
#include <QList>
#include <QString>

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

} // namespace cli
