#pragma once
// The archive device of the reporting layer: the produced pages saved to a
// file of our own that the viewer can open and show or print later.
//
// File format (".raf"), all numbers big-endian, Qt data stream version 6.4:
//   8 bytes   "RBARCHIV"
//   quint32   format version, 1
//   QString   document name
//   double    page width, double page height (mm)
//   quint32   image count, then each image (QImage, stored as PNG)
//   quint32   page count, then each page:
//     quint32 command count, then each command:
//       quint8 kind (0 text, 1 line, 2 rectangle, 3 image, 4 check box),
//       quint8 alignment (0 left, 1 right, 2 centre), bool checked,
//       quint32 colour (ARGB), quint32 fill (ARGB), float weight (points),
//       QRectF rectangle (mm), QString text,
//       QString font family, double point size, bool bold, bool italic, bool underline,
//       qint32 image (index into the file's images, -1 for none), QString element name.
// An image used on many pages is stored once.

#include "page_source.h"

#include <QString>

namespace reporting {

// Produces whatever pages are still missing and saves them all to `path`; the
// file appears only when complete. Throws ReportError when it cannot be written.
void writeArchive(PageSource &source, const QString &path);

// Reads an archive; throws ReportError when the file cannot be read or is not
// an archive of this format.
PageList readArchive(const QString &path);

} // namespace reporting
