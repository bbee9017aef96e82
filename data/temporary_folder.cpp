/*
 * Reads TMPDIR anew on each call, so a changed environment takes effect.
 */
#include "data/temporary_folder.h"

#include <QDir>

namespace data {

QString temporaryFolder()
{
    const QString env = qEnvironmentVariable("TMPDIR");
    return env.isEmpty() ? QDir::tempPath() : QDir::cleanPath(env);
}

} // namespace data
