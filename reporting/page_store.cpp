/*
 * Keeps produced pages in a short most-recently-used list in memory, backed by one temporary file
 * written at its end. append() decides whether a page needs the file, write() serialises it and
 * records its offset and size, and at() looks in memory first, otherwise reading the bytes back
 * and rebuilding the page. Stored bytes refer to images, fonts and names by number, so they mean
 * nothing without the tables held in this object. forEachText() decodes the same bytes by hand, so
 * it must change together with serialize() and deserialize().
 */
#include "page_store.h"

#include "report_error.h"
#include "data/file_error.h"
#include "data/temporary_folder.h"

#include <QDataStream>
#include <QtEndian>
#include <QDir>
#include <QFont>
#include <QFile>
#include <QTemporaryFile>

namespace reporting {

namespace {

// Writer and readers must use the same version; forEachText() also relies on its string layout.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

ReportError unreadable()
{
    return ReportError(QStringLiteral("Não foi possível ler de volta uma página do relatório do arquivo temporário."));
}

// Bytes serialize() writes for a command before its text and after it.
qint64 commandPrefixSize()
{
    // Measured once rather than added up, since the stream sets the widths: a float takes 8 bytes
    // at its default precision, which makes 51 in all.
    static const qint64 size = [] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << quint8(0) << quint8(0) << false << quint32(0) << quint32(0) << float(0) << QRectF();
        return bytes.size();
    }();
    return size;
}

qint64 commandSuffixSize()
{
    return 3 * sizeof(qint32);
}

ReportError storeError(const QString &why)
{
    return ReportError(QStringLiteral("Não foi possível guardar as páginas do relatório no arquivo temporário "
                                      "em \"%1\": %2")
                           .arg(QDir::toNativeSeparators(data::temporaryFolder()), why));
}

} // namespace

// Defined here, where QTemporaryFile is a complete type, as the unique_ptr member needs to destroy
// it.
PageStore::PageStore() = default;
PageStore::~PageStore() = default;

// The tables go together with the entries, since numbers in stored bytes index them. The streaming
// and all-in-memory settings stay.
void PageStore::clear()
{
    m_entries.clear();
    m_recent.clear();
    m_file.reset();
    m_end = 0;
    m_images.clear();
    m_imageIndex.clear();
    m_fonts = {};
    m_names = {};
    m_all.clear();
}

void PageStore::openFile()
{
    QString why;
    auto file = data::openPrivateTemporaryFile(QStringLiteral("paginas-XXXXXX.tmp"), &why);
    if (!file) throw storeError(why);
    m_file = std::move(file);
    m_end = 0;
}

template <class T>
qint32 PageStore::Table<T>::numberOf(const T &item)
{
    // A new item gets the next position: with three items stored it becomes number 3, and that
    // number stays fixed until clear().
    auto it = index.constFind(item);
    if (it == index.constEnd()) {
        it = index.insert(item, qint32(items.size()));
        items.push_back(item);
    }
    return *it;
}

QByteArray PageStore::serialize(const Page &page)
{
    std::vector<qint32> images;
    images.reserve(page.images.size());
    for (const QImage &img : page.images) {
        // cacheKey() is shared by copies of one QImage, so a logo copied to many pages is stored
        // once; equal pixels loaded separately count as another image.
        auto it = m_imageIndex.constFind(img.cacheKey());
        if (it == m_imageIndex.constEnd()) {
            it = m_imageIndex.insert(img.cacheKey(), qint32(m_images.size()));
            m_images.push_back(img);
        }
        images.push_back(*it);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << quint32(images.size());
    for (qint32 i : images) out << i;
    out << quint32(page.commands.size());
    for (const DrawCommand &c : page.commands)
        out << quint8(c.kind) << quint8(c.alignment) << c.checked << quint32(c.color) << quint32(c.fill) << c.weight
            << c.rect << c.text << m_fonts.numberOf(c.font) << qint32(c.image) << m_names.numberOf(c.name);
    return bytes;
}

Page PageStore::deserialize(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    Page page;
    quint32 imageCount = 0;
    in >> imageCount;
    for (quint32 i = 0; i < imageCount && in.status() == QDataStream::Ok; ++i) {
        qint32 image = -1;
        in >> image;
        // Leaving early makes the image count differ, which the check at the end turns into an
        // error.
        if (image < 0 || size_t(image) >= m_images.size()) break;
        page.images.push_back(m_images[size_t(image)]);
    }
    quint32 count = 0;
    in >> count;
    // The cap stops a damaged count from reserving a huge block; a page with more commands still
    // grows past it.
    page.commands.reserve(std::min<quint32>(count, 100'000));
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DrawCommand c;
        quint8 kind = 0, alignment = 0;
        quint32 color = 0, fill = 0;
        qint32 image = -1, font = -1, name = -1;
        in >> kind >> alignment >> c.checked >> color >> fill >> c.weight >> c.rect >> c.text >> font >> image >> name;
        if (font < 0 || size_t(font) >= m_fonts.items.size() || name < 0 || size_t(name) >= m_names.items.size()) {
            in.setStatus(QDataStream::ReadCorruptData);
            break;
        }
        c.font = m_fonts.items[size_t(font)];
        c.name = m_names.items[size_t(name)];
        c.kind = DrawCommand::Kind(kind);
        c.alignment = TextAlignment(alignment);
        c.color = color;
        c.fill = fill;
        c.image = image;
        page.commands.push_back(std::move(c));
    }
    if (in.status() != QDataStream::Ok || page.images.size() != imageCount) throw unreadable();
    return page;
}

void PageStore::write(int index, const Page &page)
{
    if (!m_file) openFile();
    const QByteArray bytes = serialize(page);
    // The seek is needed because readBack() moves the position of the same file. m_end and the
    // entry change only after a complete write, so the bytes of a failed one are overwritten by
    // the next.
    if (!m_file->seek(m_end) || m_file->write(bytes) != bytes.size() || !m_file->flush())
        throw storeError(data::fileErrorText(*m_file, true));
    Entry &entry = m_entries[size_t(index)];
    entry.offset = m_end;
    entry.size = bytes.size();
    m_end += bytes.size();
}

const Page &PageStore::remember(int index, Page &&page) const
{
    m_recent.emplace_front(index, std::move(page));
    // The new page sits at the front and at least one page is kept, so the loop cannot drop the
    // page whose reference is returned.
    const size_t keep = m_streaming ? 1 : size_t(kPagesInMemory);
    while (m_recent.size() > keep) m_recent.pop_back();
    return m_recent.front().second;
}

void PageStore::append(Page &&page)
{
    if (m_allInMemory) {
        m_entries.push_back({});
        m_all.push_back(std::move(page));
        return;
    }
    // The entry must exist before write() fills it in, and is taken off again if a write fails.
    // The ninth page brings in the file: the eight in memory are written first, then index 8; from
    // the tenth on only the new page is.
    m_entries.push_back({m_streaming ? kNotKept : kInMemory, 0});
    try {
        // Once there are more pages than memory keeps, every page goes to the
        // file as it arrives, the first ones too: whatever leaves memory later
        // is in the file already, and reading a page back never writes.
        if (!m_streaming && count() > kPagesInMemory) {
            for (const auto &[index, kept] : m_recent)
                if (m_entries[size_t(index)].offset == kInMemory) write(index, kept);
            write(count() - 1, page);
        }
    } catch (...) {
        m_entries.pop_back();
        throw;
    }
    remember(count() - 1, std::move(page));
}

const Page &PageStore::at(int index) const
{
    if (m_allInMemory) return m_all.at(size_t(index));
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->first != index) continue;
        // Splicing moves the node without copying the page, so references handed out earlier stay
        // valid.
        if (it != m_recent.begin()) m_recent.splice(m_recent.begin(), m_recent, it);
        return m_recent.front().second;
    }
    return remember(index, deserialize(readBack(index)));
}

QByteArray PageStore::readBack(int index) const
{
    const Entry &entry = m_entries.at(size_t(index));
    // Both negative markers mean that the file holds no bytes for this page.
    if (entry.offset < 0)
        throw ReportError(QStringLiteral("A página %1 já foi enviada à saída e não foi guardada; gere o relatório novamente.")
                              .arg(index + 1));
    if (!m_file->seek(entry.offset))
        throw unreadable();
    QByteArray bytes = m_file->read(entry.size);
    if (bytes.size() != entry.size) throw unreadable();
    return bytes;
}

void PageStore::forEachText(int index, const std::function<void(QStringView)> &text) const
{
    const auto visit = [&text](const Page &page) {
        for (const DrawCommand &c : page.commands)
            if (c.kind == DrawCommand::Text) text(c.text);
    };
    if (m_allInMemory) return visit(m_all.at(size_t(index)));
    for (const auto &[kept, page] : m_recent)
        if (kept == index) return visit(page);
    // The page as serialize() wrote it, its texts decoded in place: no page,
    // font or name is made, and the pages kept in memory stay.
    const QByteArray bytes = readBack(index);
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    const auto need = [&](qint64 n) {
        if (n < 0 || end - p < n) throw unreadable();
    };
    const auto number = [&] {
        need(4);
        const quint32 n = qFromBigEndian<quint32>(p);
        p += 4;
        return n;
    };
    const quint32 images = number();
    // Widened to 64 bits before multiplying: 1,073,741,824 images times 4 would wrap to 0 in 32
    // bits and pass the check.
    need(qint64(images) * 4);
    p += qint64(images) * 4;
    const quint32 count = number();
    const qint64 before = commandPrefixSize(), after = commandSuffixSize();
    QString decoded;
    for (quint32 i = 0; i < count; ++i) {
        need(before);
        const auto kind = DrawCommand::Kind(quint8(*p));
        p += before;
        const quint32 length = number();  // in bytes; all ones: a null text
        if (length != 0xffffffffu) {
            need(length);
            if (kind == DrawCommand::Text) {
                // Two bytes per UTF-16 unit, high byte first: a length of 6 decodes to 3
                // characters. The buffer is reused for the next text, so the view passed on lasts
                // only for the call.
                decoded.resize(length / 2);
                QChar *d = decoded.data();
                for (quint32 k = 0; k < length / 2; ++k) d[k] = QChar(qFromBigEndian<quint16>(p + 2 * k));
                text(decoded);
            }
            p += length;
        } else if (kind == DrawCommand::Text) {
            text(QStringView());
        }
        need(after);
        p += after;
    }
}

} // namespace reporting
