/*
 * Loads the image from memory, with BMP named as its format.
 */
#include "company_logo.h"

namespace session {

QImage companyLogo(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes, "BMP")) return QImage();
    return image;
}

} // namespace session
