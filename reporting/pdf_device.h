#pragma once
// The PDF file device of the reporting layer: writes the pages of a report (or
// an archive) to a PDF with QPdfWriter, fonts embedded as subsets, text kept
// as text so that it can be searched and extracted.

#include <QString>

namespace data {
class StagedFile;
}

namespace reporting {

class PageSource;

// Produces whatever pages are still missing and writes them all into `out`,
// which its owner then puts in place. Throws data::FileError when the file
// cannot be written, or the production's own error.
void writePdf(PageSource &source, data::StagedFile &out);

// The same as a file of its own under `path`, which appears only when it is
// complete: an error (the folder cannot be written, the production fails)
// leaves any earlier file as it was.
void writePdf(PageSource &source, const QString &path);

} // namespace reporting
