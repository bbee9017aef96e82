#pragma once
// The logo of a company as the database holds it (ATRIO_FIS.EMPRESA.LOGOTIPO,
// a bitmap), read into an image; session layer.

#include <QByteArray>
#include <QImage>

namespace session {

// A null image for bytes that are no bitmap.
QImage companyLogo(const QByteArray &bytes);

} // namespace session
