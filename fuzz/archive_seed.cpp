// Writes corpus/archive_reader/small.raf, the archive reader's seed, with the
// reporting layer's own archive writer: two pages with a text of each
// alignment, a line, a filled rectangle, a check box and an image used twice.
//   fuzz_archive_seed OUTPUT.raf

#include "reporting/archive_device.h"
#include "reporting/report_error.h"
#include "reporting/text_metrics.h"

#include <QGuiApplication>

#include <cstdio>

using namespace reporting;

// Returns 0 once the archive is written, 1 when the writer throws a ReportError and 2 when the
// argument count is wrong.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must be
    // set earlier; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_archive_seed OUTPUT.raf\n");
        return 2;
    }
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(qRgb(20, 90, 160));

    PageList list;
    list.name = QStringLiteral("Relação de Bens");
    list.size = QSizeF(210, 297);
    // Both pages get the same content except for the check box, and each carries its own entry for
    // the logo.
    for (int p = 0; p < 2; ++p) {
        Page page;
        page.images.push_back(logo);
        DrawCommand image;
        image.kind = DrawCommand::Image;
        // 40 by 20 keeps the 2:1 proportion of the 8 by 4 bitmap.
        image.rect = QRectF(5, 5, 40, 20);
        image.image = 0;
        image.name = QStringLiteral("ppImage1");
        page.commands.push_back(image);
        const TextAlignment alignments[] = {TextAlignment::Left, TextAlignment::Right, TextAlignment::Center};
        const char *texts[] = {"Empresa: 1 - ÁTRIO", "1.234,56", "Página 1 de 2"};
        for (int i = 0; i < 3; ++i) {
            DrawCommand text;
            text.kind = DrawCommand::Text;
            text.alignment = alignments[i];
            // Tops fall at 30, 36 and 42; with a height of 5 the rows stay 1 apart and the last
            // ends at 47, above the line at 50.
            text.rect = QRectF(10, 30 + 6 * i, 90, 5);
            text.text = QString::fromUtf8(texts[i]);
            // Each text sets exactly one of the three style flags, so the seed covers them one at
            // a time.
            text.font = reportFont(QStringLiteral("Arial"), 8, i == 0, i == 1, i == 2);
            text.name = QStringLiteral("ppLabel%1").arg(i + 1);
            page.commands.push_back(text);
        }
        DrawCommand line;
        line.kind = DrawCommand::Line;
        // Zero height makes the line horizontal, from x = 10 to 200 on the 210 wide page.
        line.rect = QRectF(10, 50, 190, 0);
        line.weight = 0.75f;
        page.commands.push_back(line);
        DrawCommand rect;
        rect.kind = DrawCommand::Rect;
        rect.rect = QRectF(10, 55, 50, 10);
        rect.fill = qRgb(230, 230, 230);
        rect.weight = 1;
        page.commands.push_back(rect);
        DrawCommand box;
        box.kind = DrawCommand::CheckBox;
        box.rect = QRectF(150, 12, 3, 3);
        // Checked on the first page and unchecked on the second, so both states reach the archive.
        box.checked = p == 0;
        box.name = QStringLiteral("cbxImprimirAgregados");
        page.commands.push_back(box);
        list.pages.push_back(page);
    }
    try {
        writeArchive(list, QString::fromLocal8Bit(argv[1]));
    } catch (const ReportError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
