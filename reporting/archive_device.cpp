/*
 * Saves a report's pages to one binary stream and rebuilds a PageList from it. The writer first
 * gathers the images of all pages into one pool, then writes header, pool and draw commands; a
 * command's image index turns from page-local to file-wide on the way out and back again on the
 * way in. The stream carries no field tags, so writer and reader must handle the same fields in
 * the same order and with the same types. The reader checks values as they arrive and throws at
 * the first check that fails, so no partial list is returned.
 */
#include "archive_device.h"

#include "report_error.h"
#include "text_metrics.h"
#include "data/file_error.h"
#include "data/staged_file.h"

#include <QDataStream>
#include <QFile>
#include <QHash>

#include <cmath>

namespace reporting {

namespace {

constexpr char kMagic[8] = {'R', 'B', 'A', 'R', 'C', 'H', 'I', 'V'};
constexpr quint32 kVersion = 1;
// Set on both streams, because QDataStream otherwise uses the encoding of the Qt version in use,
// and files would differ between Qt versions.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;
// Guards against a damaged count asking for absurd amounts of memory.
constexpr quint32 kMaxCount = 50'000'000;

// The largest page and element measure taken, in mm (an A0 sheet is 1189 mm
// long), and the largest point size: beyond them an archive is damaged or forged.
constexpr double kMaxMeasureMm = 10000;
constexpr double kMaxPointSize = 1000;

// Rejects NaN and infinities as well as negative values. Zero passes, so the page size needs its
// own test for being above zero.
bool plausibleLength(double v, double max = kMaxMeasureMm)
{
    return std::isfinite(v) && v >= 0 && v <= max;
}

// A line's rectangle runs from its start to its end, so it may be "negative".
bool plausibleRect(const QRectF &r, bool line)
{
    // Only the size is compared by absolute value: a line from x 50 to x 10 has width -40 and is
    // accepted, while another element with that width is refused below.
    const auto coordinate = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxMeasureMm; };
    return coordinate(r.x()) && coordinate(r.y()) && coordinate(r.width()) && coordinate(r.height())
           && (line || (r.width() >= 0 && r.height() >= 0));
}

ReportError invalidArchive(const QString &path)
{
    return ReportError(QStringLiteral("O arquivo \"%1\" não é um arquivo de relatório válido.").arg(path));
}

} // namespace

void writeArchive(PageSource &source, const QString &path)
{
    // Has to come first: the page count sizes the image map and is written ahead of the pages.
    source.produceAll();

    // images shared between pages are written once
    QList<QImage> images;
    // Keyed by QImage::cacheKey, which copies sharing the same pixel data have in common. Equal
    // pictures loaded separately have different keys and are stored twice.
    QHash<qint64, qint32> imageIndex;
    // pageImageMap[p][i] is the file-wide index of image i of page p. With images A and B on page
    // 0 and only B on page 1, the maps are {0, 1} and {1}, so a command using image 0 of page 1 is
    // written with 1.
    std::vector<std::vector<qint32>> pageImageMap(size_t(source.pageCount()));
    for (int p = 0; p < source.pageCount(); ++p) {
        for (const QImage &img : source.page(p).images) {
            auto it = imageIndex.constFind(img.cacheKey());
            if (it == imageIndex.constEnd()) {
                it = imageIndex.insert(img.cacheKey(), qint32(images.size()));
                images << img;
            }
            pageImageMap[size_t(p)].push_back(*it);
        }
    }

    data::StagedFile file(path);
    // Written to the device directly, before the stream is used, so the eight bytes carry no
    // length prefix.
    file.device().write(kMagic, sizeof kMagic);
    QDataStream out(&file.device());
    out.setVersion(kStreamVersion);
    out << kVersion << source.documentName() << source.pageSizeMm().width() << source.pageSizeMm().height();
    out << quint32(images.size());
    for (const QImage &img : images) out << img;
    out << quint32(source.pageCount());
    for (int p = 0; p < source.pageCount(); ++p) {
        const Page &page = source.page(p);
        out << quint32(page.commands.size());
        for (const DrawCommand &c : page.commands) {
            // An index outside the page's own images is written as -1, which the reader takes as
            // no image.
            const qint32 image = c.image >= 0 && size_t(c.image) < pageImageMap[size_t(p)].size()
                ? pageImageMap[size_t(p)][size_t(c.image)] : -1;
            out << quint8(c.kind) << quint8(c.alignment) << c.checked << quint32(c.color) << quint32(c.fill)
                << c.weight << c.rect << c.text << c.font.family() << c.font.pointSizeF() << c.font.bold()
                << c.font.italic() << c.font.underline() << image << c.name;
        }
    }
    // a write that failed shows here
    file.commit();
}

PageList readArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(path, data::fileErrorText(file, false)));
    char magic[sizeof kMagic];
    if (file.read(magic, sizeof magic) != qint64(sizeof magic) || !std::equal(magic, magic + sizeof magic, kMagic))
        throw invalidArchive(path);
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 version = 0;
    in >> version;
    // A file that ends right after the magic leaves the version at 0 and is refused here too.
    if (version != kVersion) throw invalidArchive(path);

    PageList list;
    double w = 0, h = 0;
    in >> list.name >> w >> h;
    list.size = QSizeF(w, h);
    quint32 imageCount = 0;
    in >> imageCount;
    // The stream's status stays bad after a failed read, so one test covers all the reads before
    // it. Writing !(w > 0) rather than w <= 0 also catches NaN.
    if (in.status() != QDataStream::Ok || imageCount > kMaxCount || !(w > 0) || !(h > 0) || !plausibleLength(w)
        || !plausibleLength(h))
        throw invalidArchive(path);
    QList<QImage> images;
    // Stops at the first failed read, so a large count in a short file does not fill the list with
    // empty images. The test after the page count then reports the failure.
    for (quint32 i = 0; i < imageCount && in.status() == QDataStream::Ok; ++i) {
        QImage img;
        in >> img;
        images << img;
    }
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok || pageCount > kMaxCount) throw invalidArchive(path);
    for (quint32 p = 0; p < pageCount; ++p) {
        Page page;
        // From file-wide index to position in this page's images, so that a page holds only the
        // images its commands use. If the commands use images 7, 3 and 7, they get 0, 1 and 0.
        QHash<qint32, int> localImage;
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || count > kMaxCount) throw invalidArchive(path);
        for (quint32 i = 0; i < count; ++i) {
            DrawCommand c;
            quint8 kind = 0, alignment = 0;
            quint32 color = 0, fill = 0;
            QString family;
            double pointSize = 0;
            bool bold = false, italic = false, underline = false;
            qint32 image = -1;
            in >> kind >> alignment >> c.checked >> color >> fill >> c.weight >> c.rect >> c.text >> family
                >> pointSize >> bold >> italic >> underline >> image >> c.name;
            // These tests must precede the enum casts and the lookup in images below. A negative
            // image index passes and means no image.
            if (in.status() != QDataStream::Ok || kind > DrawCommand::CheckBox || alignment > 2
                || image >= qint32(images.size()) || !plausibleRect(c.rect, kind == DrawCommand::Line) || !plausibleLength(c.weight)
                || !plausibleLength(pointSize, kMaxPointSize))
                throw invalidArchive(path);
            c.kind = DrawCommand::Kind(kind);
            c.alignment = TextAlignment(alignment);
            c.color = color;
            c.fill = fill;
            // Only text commands get a font. A stored size of 0 passes the test above and becomes
            // 10 points.
            if (c.kind == DrawCommand::Text) c.font = reportFont(family, pointSize > 0 ? pointSize : 10, bold, italic, underline);
            if (c.kind == DrawCommand::Image && image >= 0) {
                auto it = localImage.constFind(image);
                if (it == localImage.constEnd()) {
                    it = localImage.insert(image, int(page.images.size()));
                    page.images.push_back(images[image]);
                }
                c.image = *it;
            }
            page.commands.push_back(std::move(c));
        }
        list.pages.push_back(std::move(page));
    }
    // Bytes after the last page: not an archive this program wrote.
    if (in.status() != QDataStream::Ok || !file.atEnd()) throw invalidArchive(path);
    return list;
}

} // namespace reporting
