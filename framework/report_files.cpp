/*
 * Saves a report under a name and type the user picks, and asks for an archive to open. Both work
 * from a table of file types whose entries carry their own functions for the proposed name and the
 * writing, so saveReportFile needs no case per type. A type travels as its index in that table:
 * the save dialog lists its filters in the same order, and 0 is the fallback. A hook, once set,
 * answers in place of its dialog until it is replaced.
 */
#include "report_files.h"

#include "reporting/archive_device.h"
#include "reporting/pdf_device.h"
#include "reporting/report.h"
#include "framework/ui_services.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace framework {

namespace {

SaveDialogHook &saveHook()
{
    // Built at the first call and empty until a setter fills it; returning a reference lets the
    // setter and the readers share one object.
    static SaveDialogHook hook;
    return hook;
}

OpenDialogHook &openHook()
{
    static OpenDialogHook hook;
    return hook;
}

int defaultType(const std::vector<ReportFileType> &types, const reporting::OutputSettings &settings)
{
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].id.compare(settings.defaultFileDeviceType, Qt::CaseInsensitive) == 0) return int(i);
    // An unknown id falls back to the first entry, so the result is a valid index as long as the
    // table is not empty.
    return 0;
}

// The real dialog: the name changes with the type chosen while the user has
// not typed one of their own.
bool askUser(QWidget *parent, SaveChoice &choice, const std::vector<ReportFileType> &types,
             const reporting::OutputSettings &settings)
{
    QFileDialog dialog(parent, QStringLiteral("Salvar relatório em arquivo"));
    dialog.setObjectName(QStringLiteral("SaveReportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const ReportFileType &t : types) filters << t.filter;
    dialog.setNameFilters(filters);
    // `choice.type` must already be a valid index here; saveReportFile ensures it before the call.
    dialog.selectNameFilter(filters[choice.type]);
    dialog.setDirectory(QFileInfo(choice.path).absolutePath());
    dialog.selectFile(QFileInfo(choice.path).fileName());
    dialog.setDefaultSuffix(types[size_t(choice.type)].suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        const int index = int(filters.indexOf(filter));
        if (index < 0) return;
        // The suffix follows the type; otherwise a name typed without one would still get that of
        // the type first proposed.
        dialog.setDefaultSuffix(types[size_t(index)].suffix);
        dialog.selectFile(QFileInfo(outputPath(types[size_t(index)].settingsName(settings))).fileName());
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    choice.path = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter not in the list, which becomes 0.
    choice.type = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}

} // namespace

const std::vector<ReportFileType> &reportFileTypes()
{
    static const std::vector<ReportFileType> types{
        {QStringLiteral("PDF"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"),
         [](const reporting::OutputSettings &s) { return s.textFileName; },
         [](reporting::PageSource &source, const QString &path) { reporting::writePdf(source, path); }},
        {QStringLiteral("Archive"), QStringLiteral("Arquivo de relatório (*.raf)"), QStringLiteral("raf"),
         [](const reporting::OutputSettings &s) { return s.archiveFileName; },
         [](reporting::PageSource &source, const QString &path) { reporting::writeArchive(source, path); }},
    };
    return types;
}

std::vector<ReportFileType> reportFileTypes(const reporting::FileExports &exports)
{
    std::vector<ReportFileType> types = reportFileTypes();
    for (const reporting::FileExport &e : exports) {
        // Copied for the lambdas, which capture by value and so do not depend on `exports` staying
        // alive.
        const QString suffix = e.suffix;
        auto write = e.write;
        types.push_back({e.id, e.filter, suffix,
                         [suffix](const reporting::OutputSettings &s) {
                             const QString pdf = s.textFileName;
                             // Only a dot after the last separator starts a suffix. With xlsx,
                             // "out/list.pdf" gives "out/list.xlsx", while "a.b/list" has its dot
                             // at 1 and its separator at 3, so nothing is cut and it gives
                             // "a.b/list.xlsx".
                             const qsizetype dot = pdf.lastIndexOf(QLatin1Char('.'));
                             const qsizetype folder = std::max(pdf.lastIndexOf(QLatin1Char('\\')),
                                                               pdf.lastIndexOf(QLatin1Char('/')));
                             return (dot > folder ? pdf.left(dot) : pdf) + QLatin1Char('.') + suffix;
                         },
                         [write](reporting::PageSource &, const QString &path) { write(path); }});
    }
    return types;
}

QString outputPath(const QString &settingsName)
{
    return reporting::resolveOutputPath(settingsName);
}

void setSaveDialogHook(SaveDialogHook hook)
{
    saveHook() = std::move(hook);
}

void setOpenDialogHook(OpenDialogHook hook)
{
    openHook() = std::move(hook);
}

QString saveReportFile(QWidget *parent, reporting::PageSource &source, const reporting::OutputSettings &settings,
                       int proposedType, const reporting::FileExports &exports)
{
    const auto types = reportFileTypes(exports);
    SaveChoice choice;
    // The default of -1, or an index past the end, selects the settings' default type instead.
    choice.type =
        proposedType >= 0 && size_t(proposedType) < types.size() ? proposedType : defaultType(types, settings);
    choice.path = outputPath(types[size_t(choice.type)].settingsName(settings));
    const bool accepted = saveHook() ? saveHook()(choice) : askUser(parent, choice, types, settings);
    if (!accepted || choice.path.isEmpty()) return {};
    // A hook can set any index, so it is checked again before the table is read.
    if (choice.type < 0 || size_t(choice.type) >= types.size()) choice.type = 0;
    // Made once the dialog has closed; it lives through the write and is released even if the
    // write throws.
    HourglassGuard hourglass;
    types[size_t(choice.type)].write(source, choice.path);
    return choice.path;
}

QString chooseArchive(QWidget *parent, const reporting::OutputSettings &settings)
{
    if (openHook()) return openHook()();
    const auto &types = reportFileTypes();
    // The result is used without a check for end(), so the table must keep an entry with this id.
    const auto archive = std::find_if(types.begin(), types.end(), [](const ReportFileType &t) { return t.id == u"Archive"; });
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Abrir arquivo de relatório"),
                                        outputPath(archive->settingsName(settings)), archive->filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

} // namespace framework
