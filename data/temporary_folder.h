#pragma once

#include <QString>

namespace data {

// The folder for temporary files: TMPDIR as the user gave it, else the
// system's. Qt's own answer is empty when TMPDIR names a folder that does not
// exist, which would put the files in the working folder and leave a message
// without the folder's name.
QString temporaryFolder();

} // namespace data
