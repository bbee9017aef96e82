/*
 * Paints a source's pages into a staged PDF; the path overload creates that file and commits it
 * only once painting and flushing have returned without an error.
 */
#include "pdf_device.h"

#include "page_painter.h"
#include "page_source.h"
#include "paper.h"
#include "data/staged_file.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>

namespace reporting {

void writePdf(PageSource &source, data::StagedFile &out)
{
    {
        // The enclosing block destroys the writer before the flush below.
        QPdfWriter writer(&out.device());
        writer.setTitle(source.documentName());
        writer.setCreator(QCoreApplication::applicationName());
        writer.setPageLayout(pageLayoutFor(source.pageSizeMm()));
        // At 1200 dpi this is about 47.24 pixels per millimetre.
        const double pxPerMm = writer.resolution() / 25.4;
        QPainter painter;
        if (!painter.begin(&writer)) out.fail(QStringLiteral("não foi possível começar o PDF"));
        // pages are painted as they are produced and not kept
        StreamingScope streaming(source);
        for (int i = 0; i < source.pageCount() || source.produceNextPage(); ++i) {
            // The writer opens on its first page, so only later ones need a break.
            if (i > 0) writer.newPage();
            paintPage(painter, source.page(i), pxPerMm);
        }
        painter.end();
    }
    out.flush();
}

void writePdf(PageSource &source, const QString &path)
{
    data::StagedFile out(path);
    writePdf(source, out);
    out.commit();
}

} // namespace reporting
