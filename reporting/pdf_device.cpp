#include "pdf_device.h"

#include "page_painter.h"
#include "page_source.h"
#include "paper.h"
#include "report_error.h"
#include "data/file_error.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace reporting {

void writePdf(PageSource &source, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, data::fileErrorText(file, true)));
    {
        QPdfWriter writer(&file);
        writer.setTitle(source.documentName());
        writer.setCreator(QCoreApplication::applicationName());
        writer.setPageLayout(pageLayoutFor(source.pageSizeMm()));
        const double pxPerMm = writer.resolution() / 25.4;
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
        // pages are painted as they are produced and not kept
        StreamingScope streaming(source);
        for (int i = 0; i < source.pageCount() || source.produceNextPage(); ++i) {
            if (i > 0) writer.newPage();
            paintPage(painter, source.page(i), pxPerMm);
        }
        painter.end();
    }
    if (!data::commitWhole(file))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, data::fileErrorText(file, true)));
}

} // namespace reporting
