#pragma once
// A file a report's owner writes from its own rows rather than from the pages
// (a workbook). Offered beside PDF and the archive by the save dialog of the
// preview, and written when the print dialog prints to a file named with its
// suffix. Part of the reporting layer.

#include <QString>

#include <functional>
#include <vector>

namespace reporting {

struct FileExport {
    QString id;      // as a default file type is named: "XLSX"
    QString filter;  // the file dialog's name filter
    QString suffix;  // without the dot; also how a printed-to file is recognised
    // Writes the whole file under `path`; all or nothing, throws on failure.
    std::function<void(const QString &path)> write;
};

using FileExports = std::vector<FileExport>;

// The export whose suffix `path` ends with (".suffix", any case), or null.
inline const FileExport *exportFor(const FileExports &exports, const QString &path)
{
    for (const FileExport &e : exports)
        if (path.endsWith(QLatin1Char('.') + e.suffix, Qt::CaseInsensitive)) return &e;
    return nullptr;
}

} // namespace reporting
