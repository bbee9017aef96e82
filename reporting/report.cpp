/*
 * Ties a report's settings to the production of its pages and their output. A run discards the old
 * pages and, for a printer or file, hands the report itself to the device as its page source;
 * pages are then pulled through produceNextPage. That call creates the Producer on the first
 * request, appends one page to the store at a time, and drops the Producer once nothing more is
 * due. Page store, Producer and completion flag belong together, so a reset clears all three.
 */
#include "report.h"

#include "archive_device.h"
#include "pdf_device.h"
#include "printer_device.h"
#include "producer.h"
#include "text_metrics.h"

#include <QScopeGuard>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace reporting {

QString resolveOutputPath(const QString &templ)
{
    // the home folder stands in for a documents folder the user does not have
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With /home/u/Documents as the documents folder, ($MyDocuments)\Report.pdf becomes
    // /home/u/Documents/Report.pdf.
    QString path = templ;
    path.replace(QLatin1String("($MyDocuments)"), !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath(),
                 Qt::CaseInsensitive);
    path.replace(u'\\', u'/');
    return path;
}

Report::Report(QObject *parent, const QString &name)
    : QObject(parent),
      m_pageHeader(new Band(Band::PageHeader, this, QStringLiteral("PageHeaderBand"))),
      m_detail(new Band(Band::Detail, this, QStringLiteral("DetailBand"))),
      m_summary(new Band(Band::Summary, this, QStringLiteral("SummaryBand"))),
      m_pageFooter(new Band(Band::PageFooter, this, QStringLiteral("PageFooterBand")))
{
    setObjectName(name);
    installFontSubstitutions();
}

Report::~Report() = default;

QString Report::pdfFileName() const
{
    return m_outputFileName.isEmpty() ? resolveOutputPath(m_output.textFileName) : m_outputFileName;
}

QString Report::archiveFileName() const
{
    return m_outputFileName.isEmpty() ? resolveOutputPath(m_output.archiveFileName) : m_outputFileName;
}

Group *Report::addGroup(const QString &name, const QString &breakField)
{
    auto *g = new Group(this, name, breakField);
    m_groups.append(g);
    return g;
}

QSizeF Report::pageSizeMm() const
{
    // Once a production has begun, the size captured at its start counts, so a later change to the
    // page setup does not alter the size reported for these pages.
    if (m_pages.count() > 0 || m_producer) return m_producedSize;
    return QSizeF(m_pageSetup.pageWidth(), m_pageSetup.pageHeight());
}

void Report::resetPages()
{
    m_producer.reset();
    m_pages.clear();
    m_complete = false;
    emit pagesReset();
}

bool Report::produceNextPage()
{
    if (m_complete) return false;
    // half a production is worth nothing: on an error start again on the next request
    auto discard = qScopeGuard([this] {
        m_producer.reset();
        m_pages.clear();
        m_complete = false;
        emit pagesReset();
    });
    if (!m_producer) {
        m_pages.clear();
        m_producedSize = QSizeF(m_pageSetup.pageWidth(), m_pageSetup.pageHeight());
        m_producer = std::make_unique<Producer>(*this);
    }
    // A Producer not yet started answers true here, so a report without rows still gets its one
    // blank page.
    if (!m_producer->hasMore()) {
        discard.dismiss();
        m_complete = true;
        m_producer.reset();
        return false;
    }
    m_pages.append(m_producer->nextPage());
    // Asked again right after the page, so m_complete is already true when pageProduced announces
    // the last one.
    if (!m_producer->hasMore()) {
        m_complete = true;
        m_producer.reset();
    }
    discard.dismiss();
    emit pageProduced(pageCount());
    return true;
}

void Report::print()
{
    run(true);
}

void Report::printToDevices()
{
    run(false);
}

void Report::run(bool withDialog)
{
    resetPages();
    switch (m_deviceType) {
    case DeviceType::Screen:
        produceNextPage();
        break;
    case DeviceType::Printer:
        printSource(*this, m_printerName, withDialog, nullptr, m_output.allowPrintToFile, m_fileExports, pdfFileName());
        break;
    case DeviceType::PdfFile:
        writePdf(*this, pdfFileName());
        break;
    case DeviceType::ArchiveFile:
        writeArchive(*this, archiveFileName());
        break;
    }
}

} // namespace reporting
