#include "printer_device.h"

#include "archive_device.h"
#include "page_painter.h"
#include "page_source.h"
#include "paper.h"
#include "report_error.h"

#include "data/staged_file.h"

#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>

#include <optional>

namespace reporting {

namespace {

PrintDialogHandler &dialogHandler()
{
    static PrintDialogHandler handler;
    return handler;
}

// The largest page number the dialog offers while the total is not known yet.
constexpr int kUnknownLastPage = 9999;

bool askUser(QPrinter &printer, const PageSource &source, QWidget *parent, bool allowPrintToFile,
             const QString &proposedFile)
{
    const int maxPage = source.isComplete() ? std::max(1, source.pageCount()) : kUnknownLastPage;
    if (dialogHandler()) return dialogHandler()(printer, 1, maxPage);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
    dialog.setMinMax(1, maxPage);
    // Left alone, the dialog names the file after the document in the home
    // folder, each time it shows: the proposal goes in once it is shown.
    if (!proposedFile.isEmpty() && printer.outputFileName().isEmpty()) {
        QTimer::singleShot(0, &dialog, [&dialog, proposedFile] {
            if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("filename"))) name->setText(proposedFile);
        });
    }
    return dialog.exec() == QDialog::Accepted;
}

// Printing to a PDF file writes a staged file, which takes the file's name
// only when every page was painted: a run that fails midway (the database
// lost while the pages are produced) leaves no part of a file, and an
// existing file as it was. The printer writes it by its name through the
// staged file's descriptor.
void printToPdfFile(PageSource &source, QPrinter &printer)
{
    const QString target = printer.outputFileName();
    data::StagedFile file(target);
    printer.setOutputFileName(file.pathThroughDescriptor());
    const auto restore = qScopeGuard([&] { printer.setOutputFileName(target); });
    printPages(source, printer);
    file.commit();
}

} // namespace

void setPrintDialogHandler(PrintDialogHandler handler)
{
    dialogHandler() = std::move(handler);
}

void setupPrinter(QPrinter &printer, const PageSource &source, const QString &printerName)
{
    if (!printerName.isEmpty()) printer.setPrinterName(printerName);
    printer.setDocName(source.documentName());
    printer.setPageLayout(pageLayoutFor(source.pageSizeMm()));
    // after the layout, which would reset it: pages are drawn from the paper's corner
    printer.setFullPage(true);
}

void printPages(PageSource &source, QPrinter &printer)
{
    int from = 1;
    int to = 0;  // 0: to the last page
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // Printers that cannot make copies themselves, and PDF output, get the
    // document once per copy: the pages are read again. One copy streams.
    const bool ownCopies = printer.outputFormat() == QPrinter::PdfFormat || !printer.supportsMultipleCopies();
    const int copies = ownCopies ? std::max(1, printer.copyCount()) : 1;
    std::optional<StreamingScope> streaming;
    if (copies == 1) streaming.emplace(source);
    else if (to > 0) source.produceUpTo(to);
    else source.produceAll();
    if (source.produceUpTo(from) < from) return;  // nothing of the range exists
    auto exists = [&](int n) { return (to == 0 || n <= to) && source.produceUpTo(n) >= n; };

    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    const double pxPerMm = printer.resolution() / 25.4;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int n = from; exists(n); ++n) {
            if (!first && !printer.newPage()) throw ReportError(QStringLiteral("A impressão foi interrompida."));
            first = false;
            paintPage(painter, source.page(n - 1), pxPerMm);
        }
    }
    if (!painter.end()) throw ReportError(QStringLiteral("A impressão não foi concluída."));
}

bool printSource(PageSource &source, const QString &printerName, bool withDialog, QWidget *parent,
                 bool allowPrintToFile, const FileExports &exports, const QString &proposedFile)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, source, printerName);
    if (withDialog && !askUser(printer, source, parent, allowPrintToFile, proposedFile)) return false;
    const QString path = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || path.isEmpty()) {
        printPages(source, printer);
        return true;
    }
    // Printing to a file named as an archive (".raf") writes the report
    // archive; named as one of the exports, that file; else a PDF.
    if (path.endsWith(QLatin1String(".raf"), Qt::CaseInsensitive)) writeArchive(source, path);
    else if (const FileExport *e = exportFor(exports, path)) e->write(path);
    else printToPdfFile(source, printer);
    return true;
}

} // namespace reporting
