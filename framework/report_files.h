#pragma once
// Writing the pages of a report (or of an opened archive) to a file of the
// user's choice, and choosing an archive to open. Framework layer. The file
// types offered are a table: PDF first (the default of the output settings),
// then the report archive; another type is one more entry. A report's own
// exports (a workbook written from its rows) follow them.

#include "reporting/file_export.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace reporting {
class PageSource;
struct OutputSettings;
}

namespace framework {

struct ReportFileType {
    QString id;       // as the output settings name the default type: "PDF", "Archive"
    QString filter;   // the file dialog's name filter
    QString suffix;   // given to a name typed without it
    // The output settings' file name for this type.
    std::function<QString(const reporting::OutputSettings &)> settingsName;
    // Writes every page (producing those still missing); all or nothing.
    std::function<void(reporting::PageSource &, const QString &path)> write;
};

const std::vector<ReportFileType> &reportFileTypes();
// The table followed by `exports`, each named after the PDF's file name with
// its own suffix.
std::vector<ReportFileType> reportFileTypes(const reporting::FileExports &exports);

// The user's documents folder (the XDG documents folder when it exists, else
// the home folder) put in place of "($MyDocuments)"; backslashes become
// folder separators.
QString outputPath(const QString &settingsName);

// What the save dialog answers: the file and the index of the type chosen.
struct SaveChoice {
    QString path;
    int type = 0;
};
// Stands in for the save dialog (tests): gets the proposal, sets the user's
// answer, returns false to cancel. An empty hook restores the real dialog.
using SaveDialogHook = std::function<bool(SaveChoice &choice)>;
void setSaveDialogHook(SaveDialogHook hook);
// Stands in for the dialog that picks an archive to open: returns the file,
// or an empty text to cancel.
using OpenDialogHook = std::function<QString()>;
void setOpenDialogHook(OpenDialogHook hook);

// Asks for the file and its type among the table and `exports`, proposing
// the settings' name of type `proposedType` (by default the settings' default
// type), and writes the pages (or the export) there. The path written, or an
// empty text when the user cancelled.
QString saveReportFile(QWidget *parent, reporting::PageSource &source, const reporting::OutputSettings &settings,
                       int proposedType = -1, const reporting::FileExports &exports = {});

// Asks for a report archive to open; empty when the user cancelled.
QString chooseArchive(QWidget *parent, const reporting::OutputSettings &settings);

} // namespace framework
