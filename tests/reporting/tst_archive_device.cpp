// The archive device: produced pages saved to a file of our own and read
// back exactly, images stored once, damaged files refused with a clear error.

#include "tests/support/report_fixture.h"
#include "tests/support/page_compare.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/error_of.h"

#include "reporting/archive_device.h"
#include "reporting/pdf_device.h"
#include "reporting/report_error.h"
#include "data/format_settings.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace reporting;
using test_support::errorOf;

namespace {

// Red and green grow with x and y, so a mirrored, shifted or cropped picture would differ from
// this one. The factors keep them within a byte: red ends at 119 * 2 = 238 and green at 39 * 6 =
// 234. Blue is the product of both and has to wrap at 256.
QImage logo()
{
    QImage img(120, 40, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 2, y * 6, (x * y) % 256));
    return img;
}

// The picture and the ticked box sit in the page header, so they come again on each page. That
// repetition is what the image count in sharedImageIsStoredOnce() depends on.
std::unique_ptr<fixture::ListReport> reportWithLogo()
{
    auto f = fixture::makeListReport(120, 120);
    auto *img = f->report->pageHeader()->add<Image>("ppImage1");
    img->setGeometry(0, 0, 47.9, 16.1);
    img->setStretch(true);
    img->setPicture(logo());
    auto *box = f->report->pageHeader()->add<CheckBox>("cbxImprimirAgregados");
    box->setGeometry(150, 12, 3, 3);
    box->setChecked(true);
    return f;
}

} // namespace

class tst_archive_device : public QObject {
    Q_OBJECT
private slots:
    void init() { data::pinBrazilianPortuguese(); }

    // Goes through the report's own device settings and print(), where the other tests call
    // writeArchive() directly. The pages read back are then compared one by one with those the
    // report still holds.
    void roundTripKeepsEveryCommand()
    {
        auto f = reportWithLogo();
        // QTemporaryDir removes its folder with all content when it leaves scope, so the archives
        // of one test cannot meet those of another.
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        f->report->setDeviceType(DeviceType::ArchiveFile);
        f->report->setOutputFileName(path);
        f->report->print();
        const PageList list = readArchive(path);
        QCOMPARE(list.documentName(), QString("Report"));
        QCOMPARE(list.pageSizeMm(), QSizeF(210, 297));
        // The number is written out rather than taken from the report, so an archive and a report
        // that were both empty could not pass.
        QCOMPARE(list.pageCount(), 3);
        for (int p = 0; p < 3; ++p) {
            const Page &a = f->report->page(p);
            const Page &b = list.page(p);
            test_support::comparePages(b, a, false);
        }
    }

    // Reads the head of the file by hand, because a list returned by readArchive() would not show
    // how often the image was written.
    void sharedImageIsStoredOnce()
    {
        auto f = reportWithLogo();
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        writeArchive(*f->report, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The mark is eight raw bytes without a length in front, so it is read from the file
        // itself. This also moves the position to where the stream has to begin.
        QCOMPARE(file.read(8), QByteArray("RBARCHIV"));
        QDataStream in(&file);
        // The stream version decides how Qt types are encoded, so reader and writer have to name
        // the same one.
        in.setVersion(QDataStream::Qt_6_4);
        // The types matter as much as the order: a quint32 takes 4 bytes and a double 8, and one
        // wrong type would shift each value after it.
        quint32 version = 0, images = 0;
        QString name;
        double w = 0, h = 0;
        in >> version >> name >> w >> h >> images;
        QCOMPARE(version, 1u);
        QCOMPARE(w, 210.0);
        QCOMPARE(images, 1u);  // the logo of three page headers
    }

    void pdfOfTheArchiveMatchesThePdfOfTheReport()
    {
        auto f = reportWithLogo();
        QTemporaryDir dir;
        writeArchive(*f->report, dir.filePath("rel.raf"));
        PageList list = readArchive(dir.filePath("rel.raf"));
        writePdf(*f->report, dir.filePath("direto.pdf"));
        writePdf(list, dir.filePath("arquivo.pdf"));
        const QString direct = pdfText(dir.filePath("direto.pdf"));
        // Makes sure there is real text down to the last item; two empty extractions would also be
        // equal.
        QVERIFY(direct.contains("Item 120"));
        QCOMPARE(pdfText(dir.filePath("arquivo.pdf")), direct);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an archive") << QByteArray("%PDF-1.4 something else entirely");
        // The length is given because QByteArray would otherwise stop at the first zero byte.
        // After the eight letters come the four bytes of the version, highest byte first as
        // QDataStream writes them, here 2.
        QTest::newRow("other version") << QByteArray("RBARCHIV\x00\x00\x00\x02", 12);
        // Mark and version 1 are right, but only two of the four bytes that give the length of the
        // document name follow.
        QTest::newRow("cut short") << QByteArray("RBARCHIV\x00\x00\x00\x01\x00\x00", 14);
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("ruim.raf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes, so readArchive() finds the whole content when it
        // opens the path.
        file.close();
        QCOMPARE(errorOf<ReportError>([&] { readArchive(path); }),
                 QStringLiteral("O arquivo \"%1\" não é um arquivo de relatório válido.").arg(path));
    }

    // An archive of one page with one text, as the device writes it, with
    // the measures a damaged or forged file might carry.
    void absurdValuesAreRefused_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<float>("weight");
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<QByteArray>("trailing");
        QTest::addColumn<bool>("valid");
        const double inf = std::numeric_limits<double>::infinity();
        const QRectF r(10, 10, 50, 5);
        // Must stay valid: it proves that the archive written by hand below has the right layout,
        // so the refusals in the other rows come from the one value each of them changes.
        QTest::newRow("a plain archive") << 210.0 << r << 0.5f << 10.0 << QByteArray() << true;
        QTest::newRow("page a kilometre wide") << 1e9 << r << 0.5f << 10.0 << QByteArray() << false;
        QTest::newRow("infinite page width") << inf << r << 0.5f << 10.0 << QByteArray() << false;
        QTest::newRow("infinite point size") << 210.0 << r << 0.5f << inf << QByteArray() << false;
        QTest::newRow("negative point size") << 210.0 << r << 0.5f << -3.0 << QByteArray() << false;
        // Comparisons such as < and > are false for NaN, so a plain range check can let it
        // through; hence a row of its own.
        QTest::newRow("point size not a number") << 210.0 << r << 0.5f << std::nan("") << QByteArray() << false;
        QTest::newRow("negative line weight") << 210.0 << r << -1.0f << 10.0 << QByteArray() << false;
        QTest::newRow("text of negative width") << 210.0 << QRectF(10, 10, -50, 5) << 0.5f << 10.0 << QByteArray() << false;
        QTest::newRow("position at infinity") << 210.0 << QRectF(inf, 10, 50, 5) << 0.5f << 10.0 << QByteArray() << false;
        // Everything before the extra byte reads well, so only a check for the end of the file can
        // notice it.
        QTest::newRow("bytes after the last page") << 210.0 << r << 0.5f << 10.0 << QByteArray("x") << false;
    }
    void absurdValuesAreRefused()
    {
        QFETCH(double, width);
        QFETCH(QRectF, rect);
        QFETCH(float, weight);
        QFETCH(double, pointSize);
        QFETCH(QByteArray, trailing);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath("forjado.raf");
        {
            // The block ends the life of the stream and then of the file, which closes it before
            // the archive is read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("RBARCHIV", 8);
            QDataStream out(&file);
            out.setVersion(QDataStream::Qt_6_4);
            // Version, name, width, height, then no images, one page and one command on it.
            out << quint32(1) << QString("Relatório") << width << 297.0 << quint32(0) << quint32(1) << quint32(1);
            out << quint8(DrawCommand::Text) << quint8(0) << false << quint32(0xff000000) << quint32(0) << weight << rect
                << QString("Texto") << QString("Liberation Sans") << pointSize << false << false << false << qint32(-1)
                << QString("lbTexto");
            file.write(trailing);
        }
        if (valid) {
            const PageList list = readArchive(path);
            QCOMPARE(int(list.pages.size()), 1);
            QCOMPARE(list.pages[0].commands[0].text, QString("Texto"));
        } else {
            QCOMPARE(errorOf<ReportError>([&] { readArchive(path); }),
                     QStringLiteral("O arquivo \"%1\" não é um arquivo de relatório válido.").arg(path));
        }
    }

    void truncatedRealArchiveIsRefused()
    {
        auto f = reportWithLogo();
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        writeArchive(*f->report, path);
        QFile file(path);
        // ReadWrite keeps the content; WriteOnly alone would empty the file before resize() could
        // cut its last 40 bytes.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() - 40));
        file.close();
        QVERIFY_THROWS_EXCEPTION(ReportError, readArchive(path));
    }

    void missingFileIsAClearError()
    {
        const QString error = errorOf<ReportError>([] { readArchive("/nao/existe.raf"); });
        // Only the start is compared, which leaves the text after the path free.
        QVERIFY2(error.startsWith("Não foi possível abrir o arquivo \"/nao/existe.raf\""), qPrintable(error));
    }
};

QTEST_MAIN(tst_archive_device)
#include "tst_archive_device.moc"
