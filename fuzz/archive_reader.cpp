// The archive reader of the reporting layer: a damaged or hostile .raf file
// must be refused with a ReportError; what it accepts must draw as the
// preview draws it (every page, at a thumbnail's scale) without a fault.

#include "fuzz_support.h"

#include "reporting/archive_device.h"
#include "reporting/page_painter.h"
#include "reporting/report_error.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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
    if (size > 64 * 1024) return 0;
    {
        QFile f(archivePath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fuzz::bytesOf(data, size)) != qint64(size))
            fuzz::broken("cannot write the archive");
    }
    try {
        const reporting::PageList pages = reporting::readArchive(archivePath);
        QImage thumb(64, 90, QImage::Format_ARGB32_Premultiplied);
        for (const reporting::Page &page : pages.pages) {
            thumb.fill(Qt::white);
            QPainter painter(&thumb);
            reporting::paintPage(painter, page, 0.3);
        }
    } catch (const reporting::ReportError &) {
    }
    return 0;
}
