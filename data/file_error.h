#pragma once

#include <QString>

#include <memory>

class QFileDevice;
class QTemporaryFile;

namespace data {

// Why a file could not be read or written, in Portuguese. Qt's own text comes
// from the C library in its locale, which on our users' machines is seldom
// Portuguese, so the cause is told from the error kind and the path instead.
// Call it right after the failing open, write or commit.
QString fileErrorText(const QFileDevice &file, bool writing);

// A read-write temporary file in temporaryFolder(), named after `pattern`
// (XXXXXX for the unique part), that has no name once open: it goes with the
// process, whatever ends it. nullptr, and the cause in `why`, when it cannot
// be created.
std::unique_ptr<QTemporaryFile> openPrivateTemporaryFile(const QString &pattern, QString *why);

} // namespace data
