// The archive device: produced pages saved to a file of our own and read
// back exactly, images stored once, damaged files refused with a clear error.

#include "report_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/error_of.h"

#include "reporting/archive_device.h"
#include "reporting/pdf_device.h"
#include "reporting/report_error.h"
#include "data/format_settings.h"

#include <QtTest>

using namespace reporting;
using test_support::errorOf;

namespace {

QImage logo()
{
    QImage img(120, 40, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 2, y * 6, (x * y) % 256));
    return img;
}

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

    void roundTripKeepsEveryCommand()
    {
        auto f = reportWithLogo();
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        f->report->setDeviceType(DeviceType::ArchiveFile);
        f->report->setOutputFileName(path);
        f->report->print();
        const PageList list = readArchive(path);
        QCOMPARE(list.documentName(), QString("Report"));
        QCOMPARE(list.pageSizeMm(), QSizeF(210, 297));
        QCOMPARE(list.pageCount(), 3);
        for (int p = 0; p < 3; ++p) {
            const Page &a = f->report->page(p);
            const Page &b = list.page(p);
            QCOMPARE(b.commands.size(), a.commands.size());
            for (size_t i = 0; i < a.commands.size(); ++i) {
                const DrawCommand &x = a.commands[i];
                const DrawCommand &y = b.commands[i];
                QCOMPARE(y.kind, x.kind);
                QCOMPARE(y.alignment, x.alignment);
                QCOMPARE(y.checked, x.checked);
                QCOMPARE(y.color, x.color);
                QCOMPARE(y.fill, x.fill);
                QCOMPARE(y.weight, x.weight);
                QCOMPARE(y.rect, x.rect);
                QCOMPARE(y.text, x.text);
                QCOMPARE(y.name, x.name);
                if (x.kind == DrawCommand::Text) {
                    QCOMPARE(y.font.family(), x.font.family());
                    QCOMPARE(y.font.pointSizeF(), x.font.pointSizeF());
                    QCOMPARE(y.font.bold(), x.font.bold());
                    QCOMPARE(y.font.italic(), x.font.italic());
                }
                if (x.kind == DrawCommand::Image)
                    QCOMPARE(b.images[size_t(y.image)].convertToFormat(QImage::Format_RGB32),
                             a.images[size_t(x.image)].convertToFormat(QImage::Format_RGB32));
            }
        }
    }

    void sharedImageIsStoredOnce()
    {
        auto f = reportWithLogo();
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        writeArchive(*f->report, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray("RBARCHIV"));
        QDataStream in(&file);
        in.setVersion(QDataStream::Qt_6_4);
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
        QVERIFY(direct.contains("Item 120"));
        QCOMPARE(pdfText(dir.filePath("arquivo.pdf")), direct);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an archive") << QByteArray("%PDF-1.4 something else entirely");
        QTest::newRow("other version") << QByteArray("RBARCHIV\x00\x00\x00\x02", 12);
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
        file.close();
        QCOMPARE(errorOf<ReportError>([&] { readArchive(path); }),
                 QStringLiteral("O arquivo \"%1\" não é um arquivo de relatório válido.").arg(path));
    }

    void truncatedRealArchiveIsRefused()
    {
        auto f = reportWithLogo();
        QTemporaryDir dir;
        const QString path = dir.filePath("rel.raf");
        writeArchive(*f->report, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() - 40));
        file.close();
        QVERIFY_THROWS_EXCEPTION(ReportError, readArchive(path));
    }

    void missingFileIsAClearError()
    {
        const QString error = errorOf<ReportError>([] { readArchive("/nao/existe.raf"); });
        QVERIFY2(error.startsWith("Não foi possível abrir o arquivo \"/nao/existe.raf\""), qPrintable(error));
    }
};

QTEST_MAIN(tst_archive_device)
#include "tst_archive_device.moc"
