// The company logo as the database holds it (a bitmap the report's header
// draws): damaged or hostile bytes give no image or an image that draws.
//
// Input: the bytes of the LOGOTIPO column.

#include "fuzz_support.h"

#include "session/company_logo.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024) return 0;
    const QImage logo = session::companyLogo(fuzz::bytesOf(data, size));
    if (logo.isNull()) return 0;
    if (logo.width() <= 0 || logo.height() <= 0) fuzz::broken("an image without a size");
    // Drawn into a header's box, as the report does.
    QImage box(120, 40, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::white);
    QPainter painter(&box);
    painter.drawImage(QRectF(0, 0, 120, 40), logo);
    return 0;
}
