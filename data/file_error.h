#pragma once

#include <QString>

class QFileDevice;

namespace data {

// Why a file could not be read or written, in Portuguese. Qt's own text comes
// from the C library in its locale, which on our users' machines is seldom
// Portuguese, so the cause is told from the error kind and the path instead.
// Call it right after the failing open, write or commit.
QString fileErrorText(const QFileDevice &file, bool writing);

} // namespace data
