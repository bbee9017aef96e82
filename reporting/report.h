#pragma once
// A banded report of the reporting engine: page setup, bands, groups, the data
// pipeline it runs through, its output device and settings, and the pages it
// has produced, kept once produced and made on demand page by page.

#include "band.h"
#include "file_export.h"
#include "page_source.h"
#include "page_store.h"

#include <QObject>
#include <QPageLayout>
#include "data/dataset.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace reporting {

class Producer;

enum class DeviceType { Screen, Printer, PdfFile, ArchiveFile };

// Paper and margins in millimetres. The paper size is given upright; the
// orientation turns it.
struct PageSetup {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double paperWidth = 210.0;
    double paperHeight = 297.0;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    double pageWidth() const { return orientation == QPageLayout::Portrait ? paperWidth : paperHeight; }
    double pageHeight() const { return orientation == QPageLayout::Portrait ? paperHeight : paperWidth; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    double printableHeight() const { return pageHeight() - marginTop - marginBottom; }
};

// File output: whether the print dialog offers printing to a file, and where
// file and archive output goes ("($MyDocuments)" stands for the user's
// documents folder). Pages are always kept once produced.
struct OutputSettings {
    bool allowPrintToFile = true;
    QString defaultFileDeviceType = QStringLiteral("PDF");
    QString textFileName = QStringLiteral("($MyDocuments)\\Report.pdf");
    QString archiveFileName = QStringLiteral("($MyDocuments)\\ReportArchive.raf");
};

// A file name of the output settings made real: "($MyDocuments)" replaced by
// the user's documents folder (the XDG one when it exists, else the home
// folder), backslashes read as folder separators.
QString resolveOutputPath(const QString &templ);

class Report : public QObject, public PageSource {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr, const QString &name = QString());
    ~Report() override;

    // --- page and document
    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    void setPageSetup(const PageSetup &s) { m_pageSetup = s; }
    void setDocumentName(const QString &n) { m_documentName = n; }
    QString documentName() const override { return m_documentName; }

    // --- output
    OutputSettings &outputSettings() { return m_output; }
    const OutputSettings &outputSettings() const { return m_output; }
    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType t) { m_deviceType = t; }
    // The file of the PDF or archive device; empty means the output settings' name.
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &path) { m_outputFileName = path; }
    QString pdfFileName() const;
    QString archiveFileName() const;
    // Printer for the printer device (empty: the default printer).
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &n) { m_printerName = n; }
    // Files the owner writes from its rows (a workbook), beside PDF and the
    // archive; they belong to the rows of the current production.
    const FileExports &fileExports() const { return m_fileExports; }
    void setFileExports(FileExports exports) { m_fileExports = std::move(exports); }

    // --- data and events
    data::DataSet *dataPipeline() const { return m_pipeline; }
    void setDataPipeline(data::DataSet *rows) { m_pipeline = rows; }
    // Runs before each production of the pages.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }

    // --- bands
    Band *pageHeader() const { return m_pageHeader; }
    Band *detail() const { return m_detail; }
    Band *summary() const { return m_summary; }
    Band *pageFooter() const { return m_pageFooter; }
    // Groups nest in the order they are added: the first is the outermost.
    Group *addGroup(const QString &name, const QString &breakField);
    const QList<Group *> &groups() const { return m_groups; }
    // Any band, group or element of the report (sub-reports included) by name.
    template <class T>
    T *find(const QString &name) const
    {
        return findChild<T *>(name);
    }

    // --- running
    // Starts a new production for the device: the screen gets the first page
    // (the viewer asks for the rest); the printer gets the print dialog, then
    // the pages; the PDF and archive devices get their file.
    void print();
    // The same without the print dialog: the printer device prints at once.
    void printToDevices();

    // --- the produced pages (PageSource)
    QSizeF pageSizeMm() const override;
    int pageCount() const override { return m_pages.count(); }
    bool isComplete() const override { return m_complete; }
    // An error while producing discards every page and goes on to the caller.
    bool produceNextPage() override;
    // Read back from the page store when not in memory (see PageStore::at).
    const Page &page(int index) const override { return m_pages.at(index); }
    void forEachText(int index, const TextVisitor &text) const override { m_pages.forEachText(index, text); }
    void setStreaming(bool on) override { m_pages.setStreaming(on); }
    // See PageStore::setAllInMemory; forgets the produced pages.
    void setAllPagesInMemory(bool on)
    {
        resetPages();
        m_pages.setAllInMemory(on);
    }
    // Forgets the produced pages; the next request starts a new production.
    void resetPages();

signals:
    // The produced pages were discarded (a new production starts, or one failed).
    void pagesReset();
    // Page `number` (1-based) was produced.
    void pageProduced(int number);

private:
    friend class Producer;
    void run(bool withDialog);

    PageSetup m_pageSetup;
    QString m_documentName = QStringLiteral("Report");
    OutputSettings m_output;
    FileExports m_fileExports;
    DeviceType m_deviceType = DeviceType::Screen;
    QString m_outputFileName;
    QString m_printerName;
    QPointer<data::DataSet> m_pipeline;
    std::function<void()> m_beforePrint;

    Band *m_pageHeader;
    Band *m_detail;
    Band *m_summary;
    Band *m_pageFooter;
    QList<Group *> m_groups;

    PageStore m_pages;
    QSizeF m_producedSize;
    bool m_complete = false;
    std::unique_ptr<Producer> m_producer;
};

} // namespace reporting
