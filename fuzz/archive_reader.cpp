// The archive reader of the reporting layer: a damaged or hostile .raf file
// must be refused with a ReportError; what it accepts has plausible measures
// (a page and elements of at most 10 m, finite point sizes) and must draw as
// the preview draws it (every page, at a thumbnail's scale) without a fault.

#include "fuzz_support.h"

#include "reporting/archive_device.h"
#include "reporting/page_painter.h"
#include "reporting/report_error.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

QString archivePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt<QGuiApplication>();
    archivePath = QDir::tempPath() + QStringLiteral("/fuzz-archive-reader-%1.raf").arg(QCoreApplication::applicationPid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024) return 0;
    {
        QFile f(archivePath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fuzz::bytesOf(data, size)) != qint64(size))
            fuzz::broken("cannot write the archive");
    }
    try {
        const reporting::PageList pages = reporting::readArchive(archivePath);
        const auto plausible = [](double v) { return std::isfinite(v) && std::abs(v) <= 10000; };
        if (!plausible(pages.size.width()) || !plausible(pages.size.height())) fuzz::broken("a page of absurd size taken");
        QImage thumb(64, 90, QImage::Format_ARGB32_Premultiplied);
        for (const reporting::Page &page : pages.pages) {
            for (const reporting::DrawCommand &c : page.commands)
                if (!plausible(c.rect.x()) || !plausible(c.rect.y()) || !plausible(c.rect.width())
                    || !plausible(c.rect.height()) || !plausible(c.weight) || !plausible(c.font.pointSizeF()))
                    fuzz::broken("an element of absurd measures taken");
            thumb.fill(Qt::white);
            QPainter painter(&thumb);
            reporting::paintPage(painter, page, 0.3);
        }
    } catch (const reporting::ReportError &) {
    }
    return 0;
}
