#pragma once
// The printer device of the reporting layer: the print dialog (printer, page
// range, copies, printing to a PDF file) and the replay of the pages on a
// QPrinter.

#include "file_export.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace reporting {

class PageSource;

// Stands in for the print dialog: gets the prepared printer and the page
// numbers that may be chosen, sets what the user would choose, and returns
// false to cancel. Tests use it to print without a window.
using PrintDialogHandler = std::function<bool(QPrinter &printer, int minPage, int maxPage)>;
// An empty handler restores the real dialog.
void setPrintDialogHandler(PrintDialogHandler handler);

// Prepares `printer` for the pages of `source`: document name, paper and
// orientation, no margins, the named printer (empty: the default one).
void setupPrinter(QPrinter &printer, const PageSource &source, const QString &printerName);

// Prints the pages in the printer's page range (all by default), producing
// those still missing, as many copies as the printer asks for.
void printPages(PageSource &source, QPrinter &printer);

// The printer device's whole run: set up, the dialog when asked for (offering
// printing to a file when `allowPrintToFile`: a PDF, the report archive when
// the file's name ends in ".raf", or one of `exports` when it ends in its
// suffix), print. The dialog proposes `proposedFile` for printing to a file
// (the output settings' PDF, as the save dialog does). False when the user
// cancelled the dialog.
bool printSource(PageSource &source, const QString &printerName, bool withDialog, QWidget *parent = nullptr,
                 bool allowPrintToFile = true, const FileExports &exports = {}, const QString &proposedFile = {});

} // namespace reporting
