/*
 * Shows one page at a time from a report or an archive in a scroll box, with zoom, highlights,
 * status and printing. pageSource chooses which of the two is read, so navigation, status and
 * painting work alike for both. While the viewer is visible, a timer produces the report's
 * remaining pages in short slices, each one starting the next through resumeBackground. m_busy is
 * above 0 during production and printing and keeps that timer from being started. m_current is
 * 1-based, with 0 for no page, while the source's pages are 0-based.
 */
#include "viewer.h"

#include "archive_device.h"
#include "page_painter.h"
#include "printer_device.h"
#include "report.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <functional>

namespace reporting {

namespace {

// The scrolled widget: the page on its dark surround, drawn by the viewer.
class PageCanvas : public QWidget {
public:
    PageCanvas(QWidget *parent, std::function<void(QPainter &)> paint) : QWidget(parent), m_paint(std::move(paint))
    {
        setObjectName(QStringLiteral("PageCanvas"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

// Counts the viewer busy until the returned guard goes out of scope.
[[nodiscard]] auto busyScope(int &counter)
{
    // A counter and not a flag, because scopes can nest. The guard also counts down when an
    // exception leaves the scope, and the counter must outlive it.
    ++counter;
    return qScopeGuard([&counter] { --counter; });
}

// Background production works in slices this long, so input stays responsive.
constexpr int kIdleSliceMs = 20;

// The text of the error being handled (call it inside a catch block).
QString currentErrorMessage()
{
    try {
        // Rethrows to find the type; with no exception being handled this would end the program.
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro ao gerar as páginas do relatório.");
    }
}

} // namespace

Viewer::Viewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ppViewer"));
    setFocusPolicy(Qt::NoFocus);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAlignment(Qt::AlignCenter);
    // relayout sets the canvas size itself, so the scroll area must not stretch it.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setBackgroundRole(QPalette::Dark);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_canvas = new PageCanvas(m_scroll, [this](QPainter &p) { paintCanvas(p); });
    m_scroll->setWidget(m_canvas);
    m_scroll->verticalScrollBar()->setSingleStep(20);
    m_scroll->horizontalScrollBar()->setSingleStep(20);

    // Single shot with no delay: a slice runs once the event loop gets to it, and another only if
    // resumeBackground starts the timer again.
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &Viewer::produceInBackground);
    relayout();
}

Viewer::~Viewer() = default;

PageSource *Viewer::pageSource() const
{
    // setReport drops the archive and openArchive clears the report, so the two are not set
    // together.
    if (m_archive) return m_archive.get();
    return m_report.data();
}

void Viewer::setReport(Report *report)
{
    // Comes before m_report changes, or the old report's signals would still move this viewer.
    if (m_report) disconnect(m_report, nullptr, this, nullptr);
    m_idle.stop();
    m_archive.reset();
    m_report = report;
    m_current = 0;
    if (report) {
        connect(report, &Report::pagesReset, this, &Viewer::onPagesReset);
        connect(report, &Report::pageProduced, this, &Viewer::onPageProduced);
        // Pages produced earlier send no signal any more, so page 1 is shown here; otherwise
        // onPageProduced does it.
        if (report->pageCount() > 0) setCurrent(1);
        resumeBackground();
    }
    relayout();
    updateStatus();
}

void Viewer::openArchive(const QString &path)
{
    // Read before anything is changed: if this throws, the viewer keeps what it was showing.
    auto pages = std::make_unique<PageList>(readArchive(path));
    if (m_report) disconnect(m_report, nullptr, this, nullptr);
    m_idle.stop();
    m_report = nullptr;
    m_archive = std::move(pages);
    m_current = 0;
    relayout();
    if (m_archive->pageCount() > 0) setCurrent(1);
    updateStatus();
}

// --- production

void Viewer::onPagesReset()
{
    m_idle.stop();
    // With 0 here, the next page produced makes onPageProduced lay out again and show page 1.
    m_current = 0;
    m_canvas->update();
    updateStatus();
}

void Viewer::onPageProduced(int number)
{
    if (m_current == 0 && number >= 1) {
        relayout();  // the produced pages fix the paper
        setCurrent(1);
    } else if (number == m_current) {
        m_canvas->update();
    }
    // Does nothing while a slice or a jump is producing, since m_busy is above 0 then; those
    // restart the timer themselves.
    resumeBackground();
    updateStatus();
}

// Continues a production already begun: with no page yet the timer stays off, so the first page
// has to be asked for elsewhere.
void Viewer::resumeBackground()
{
    // only while shown: a hidden viewer's report may be about to change
    if (m_report && isVisible() && m_busy == 0 && m_report->pageCount() > 0 && !m_report->isComplete())
        m_idle.start();
}

void Viewer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    resumeBackground();
}

void Viewer::hideEvent(QHideEvent *e)
{
    m_idle.stop();
    QWidget::hideEvent(e);
}

void Viewer::produceInBackground()
{
    // The report may have changed between the timer's start and this call.
    if (!m_report || m_report->isComplete() || m_report->pageCount() == 0) return;
    QElapsedTimer slice;
    slice.start();
    try {
        // Inside the try block, so the count is down again before resumeBackground, which starts
        // nothing while busy. The time is checked before each page, so a slice can overrun by the
        // length of one page.
        const auto busy = busyScope(m_busy);
        while (!m_report->isComplete() && slice.elapsed() < kIdleSliceMs) m_report->produceNextPage();
    } catch (...) {
        // nothing may escape a timer's slot: the owner shows the error
        m_idle.stop();
        // The timer is not started again after a failure, which would only repeat it at once;
        // showing the viewer again, for one, resumes production.
        updateStatus();
        emit productionFailed(currentErrorMessage());
        return;
    }
    resumeBackground();
    updateStatus();
}

// --- pages

void Viewer::setCurrent(int pageNo)
{
    // Takes the number unchecked: callers pass 1 to the page count. pageChange is sent even when
    // the page stays the same.
    m_current = pageNo;
    m_scroll->verticalScrollBar()->setValue(0);
    m_canvas->update();
    updateStatus();
    emit pageChange();
}

void Viewer::gotoPage(int pageNo)
{
    PageSource *src = pageSource();
    if (!src) return;
    if (pageNo > src->pageCount() && !src->isComplete()) {
        {
            // A block of its own, so the guard is gone before resumeBackground tests m_busy.
            const auto busy = busyScope(m_busy);
            src->produceUpTo(pageNo);
        }
        resumeBackground();
    }
    if (src->pageCount() == 0) return;
    // The source may end sooner than asked: page 12 of a report that ends at 11 shows page 11.
    setCurrent(std::clamp(pageNo, 1, src->pageCount()));
}

void Viewer::firstPage()
{
    gotoPage(1);
}

void Viewer::priorPage()
{
    gotoPage(std::max(1, m_current - 1));
}

void Viewer::nextPage()
{
    // Past the last page there is, this produces one more if the source is unfinished; otherwise
    // gotoPage stays on the last.
    gotoPage(m_current + 1);
}

void Viewer::lastPage()
{
    PageSource *src = pageSource();
    if (!src) return;
    // The last page is known only once the source is complete, so the rest is produced in one go.
    if (!src->isComplete()) {
        const auto busy = busyScope(m_busy);
        src->produceAll();
    }
    gotoPage(src->pageCount());
}

const Page *Viewer::currentPage() const
{
    const PageSource *src = pageSource();
    // Null before the first page and after a reset, which paintCanvas takes as an empty surround.
    // The page belongs to the source.
    if (!src || m_current < 1 || m_current > src->pageCount()) return nullptr;
    return &src->page(m_current - 1);
}

// --- status

void Viewer::setStatus(const QString &s)
{
    // Lets statusChange go out only for a real change, although updateStatus is called after
    // nearly every step.
    if (s == m_status) return;
    m_status = s;
    emit statusChange();
}

void Viewer::updateStatus()
{
    const PageSource *src = pageSource();
    if (!src || src->pageCount() == 0) {
        setStatus(QString());
    } else if (!src->isComplete()) {
        // Names the page being worked on: with 7 pages ready it shows 8.
        setStatus(QStringLiteral("Gerando página %1...").arg(src->pageCount() + 1));
    } else {
        setStatus(QStringLiteral("Página %1 de %2").arg(m_current).arg(src->pageCount()));
    }
}

// --- zoom and layout

void Viewer::setZoomSetting(ZoomSetting z)
{
    m_zoom = z;
    relayout();
}

void Viewer::setZoomPercentage(int percentage)
{
    m_percentage = std::clamp(percentage, kMinPercentage, kMaxPercentage);
    m_zoom = ZoomSetting::Percentage;
    relayout();
}

QSizeF Viewer::pageSizeMm() const
{
    const PageSource *src = pageSource();
    const QSizeF s = src ? src->pageSizeMm() : QSizeF();
    // A4 portrait until a source knows its paper, which also keeps relayout from dividing by zero.
    return s.isValid() && !s.isEmpty() ? s : QSizeF(210, 297);
}

void Viewer::relayout()
{
    const QSizeF page = pageSizeMm();
    // The size without scroll bars, so the scale does not depend on whether they are showing now.
    const QSize room = m_scroll->maximumViewportSize();
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const double margin = 2.0 * kPageSpacing;
    switch (m_zoom) {
    case ZoomSetting::Percentage:
        // Pixels per millimetre: at 96 dpi and 100 percent about 3.78, which makes a 210 mm page
        // some 794 px wide.
        m_scale = logicalDpiX() / 25.4 * m_percentage / 100.0;
        break;
    case ZoomSetting::PageWidth:
        m_scale = (room.width() - margin) / page.width();
        // the page is then taller than the box: leave room for the vertical bar
        if (page.height() * m_scale + margin > room.height()) m_scale = (room.width() - bar - margin) / page.width();
        break;
    case ZoomSetting::WholePage:
        // The smaller of the two ratios, so that both sides fit.
        m_scale = std::min((room.width() - margin) / page.width(), (room.height() - margin) / page.height());
        break;
    }
    // Before the box has a real size the room can be less than the margin; the floor keeps the
    // scale positive.
    m_scale = std::max(m_scale, 0.05);
    m_canvas->resize(qRound(page.width() * m_scale + margin), qRound(page.height() * m_scale + margin));
    m_canvas->update();
}

void Viewer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // No layout manages the scroll area, so it is sized by hand, and before relayout, which
    // measures it.
    m_scroll->setGeometry(rect());
    relayout();
}

void Viewer::paintCanvas(QPainter &painter)
{
    painter.fillRect(m_canvas->rect(), palette().color(QPalette::Dark));
    const Page *page = currentPage();
    if (!page) return;
    // Same scale and margin as in relayout, or the paper would not fill the canvas evenly.
    const QSizeF size = pageSizeMm() * m_scale;
    const QRectF paper(kPageSpacing, kPageSpacing, size.width(), size.height());
    painter.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(paper, palette().color(QPalette::Base));
    paintPage(painter, *page, m_scale, paper.topLeft());
    // Marks belong to one page and stay stored while another is shown, so they reappear on return.
    if (m_highlightPage != m_current) return;
    for (int i = 0; i < m_highlights.size(); ++i) {
        const QRectF &r = m_highlights[i];
        const QRectF px(paper.left() + r.left() * m_scale, paper.top() + r.top() * m_scale, r.width() * m_scale,
                        r.height() * m_scale);
        // translucent, so the text stays readable under the mark
        painter.fillRect(px.adjusted(-1, -1, 1, 1), i == m_currentHighlight ? QColor(255, 140, 0, 130)
                                                                            : QColor(255, 230, 0, 110));
    }
}

void Viewer::setHighlights(int pageNo, const QList<QRectF> &rects, int current)
{
    m_highlightPage = pageNo;
    m_highlights = rects;
    // An index outside the list, such as -1, leaves all marks in the ordinary colour.
    m_currentHighlight = current;
    m_canvas->update();
}

void Viewer::ensureVisibleMm(const QRectF &area)
{
    const QPointF centre = QPointF(kPageSpacing, kPageSpacing) + area.center() * m_scale;
    // Half the area plus 20 px to each side, at least 50: an area 60 mm wide at 4 px per mm asks
    // for 140.
    const int xMargin = std::max(50, int(area.width() * m_scale / 2) + 20);
    m_scroll->ensureVisible(qRound(centre.x()), qRound(centre.y()), xMargin, 80);
}

// --- scroll box

QScrollBar *Viewer::verticalScrollBar() const
{
    return m_scroll->verticalScrollBar();
}

QScrollBar *Viewer::horizontalScrollBar() const
{
    return m_scroll->horizontalScrollBar();
}

int Viewer::verticalRange() const
{
    // The whole scrolled height: a 1200 px canvas in a 500 px box has a maximum of 700, and 700 +
    // 500 = 1200.
    return m_scroll->verticalScrollBar()->maximum() + m_scroll->viewport()->height();
}

int Viewer::horizontalRange() const
{
    return m_scroll->horizontalScrollBar()->maximum() + m_scroll->viewport()->width();
}

int Viewer::clientHeight() const
{
    return m_scroll->viewport()->height();
}

// --- printing

bool Viewer::busy() const
{
    // A slice that is waiting counts too, so this stays true between slices.
    return m_busy > 0 || m_idle.isActive();
}

void Viewer::print()
{
    // a print (with its dialog) is already running
    if (m_busy > 0) return;
    // Pages still being produced in the background: the rest first, in one
    // go, the status showing how far it got; then the print dialog.
    m_idle.stop();
    // Held until the method returns, so events handled while the dialog is open cannot restart
    // production or a second print.
    const auto busy = busyScope(m_busy);
    if (m_report && !m_report->isComplete()) m_report->produceAll();
    if (m_archive) {
        // An archive has no printer name or exports of its own, so defaults are passed, the text
        // file name from fresh settings.
        printSource(*m_archive, QString(), true, window(), true, {}, resolveOutputPath(OutputSettings().textFileName));
        return;
    }
    if (!m_report) return;
    // the report prints on its printer device for this run only
    struct DeviceSwitch {
        Report *report;
        DeviceType old;
        // Restores the device on every way out, an exception included; the old type is read before
        // setDeviceType below changes it.
        ~DeviceSwitch() { report->setDeviceType(old); }
    } sw{m_report, m_report->deviceType()};
    m_report->setDeviceType(DeviceType::Printer);
    printSource(*m_report, m_report->printerName(), true, window(), m_report->outputSettings().allowPrintToFile,
                m_report->fileExports(), m_report->pdfFileName());
}

} // namespace reporting
