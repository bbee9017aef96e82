#pragma once
// The page viewer of the reporting layer, the screen device of a report: shows
// one page at a time on a dark background in a scroll box, zooms (page width,
// whole page, percentage), moves between pages, keeps a status text, produces
// the report's pages as they are asked for and the rest while the user reads,
// and prints what it shows.

#include "page_source.h"
#include "report.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QScrollBar;
class QPainter;

namespace reporting {

class Viewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };
    static constexpr int kPageSpacing = 30;   // px around the page
    static constexpr int kMinPercentage = 25;
    static constexpr int kMaxPercentage = 250;

    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    // --- what is shown
    Report *report() const { return m_report; }
    // Becomes the report's screen device: the report's production on the
    // screen (Report::printToDevices) shows here, from its first page on.
    void setReport(Report *report);
    // Shows the pages of an archive file instead (ReportError when unreadable).
    void openArchive(const QString &path);
    PageSource *pageSource() const;

    // --- zoom
    ZoomSetting zoomSetting() const { return m_zoom; }
    void setZoomSetting(ZoomSetting z);
    // Percentage used by the percentage setting; values are kept within 25..250.
    int zoomPercentage() const { return m_percentage; }
    // Sets the percentage and switches to the percentage setting.
    void setZoomPercentage(int percentage);
    double pixelsPerMm() const { return m_scale; }

    // --- pages (numbers are 1-based; a number out of range goes to the nearest page)
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();   // produces every page still missing
    void gotoPage(int pageNo);
    int absolutePageNo() const { return m_current; }

    // --- found text: marked on page `pageNo` (rectangles in mm), the one at
    // `current` more strongly; an empty list marks nothing.
    void setHighlights(int pageNo, const QList<QRectF> &rects, int current);
    QList<QRectF> highlights() const { return m_highlights; }
    // Scrolls so that the area (mm, on the page shown) is in view.
    void ensureVisibleMm(const QRectF &area);
    QString statusText() const { return m_status; }

    // --- the scroll box
    QScrollArea *scrollBox() const { return m_scroll; }
    QScrollBar *verticalScrollBar() const;
    QScrollBar *horizontalScrollBar() const;
    int verticalRange() const;    // height of the scrolled content
    int horizontalRange() const;  // width of the scrolled content
    int clientHeight() const;     // height of the visible part

    // --- printing: the print dialog, then the pages, on the report's printer
    // device for the time of the run. Pages still being produced are produced
    // first (the status shows the progress), then the dialog opens. Ignored
    // while a print runs.
    bool busy() const;
    void print();

signals:
    void pageChange();
    void statusChange();
    // Producing in the background failed; the pages were discarded.
    void productionFailed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void onPagesReset();
    void onPageProduced(int number);
    void produceInBackground();
    void resumeBackground();
    void setCurrent(int pageNo);
    void setStatus(const QString &s);
    void updateStatus();
    void relayout();
    void paintCanvas(QPainter &painter);
    const Page *currentPage() const;
    QSizeF pageSizeMm() const;

    QPointer<Report> m_report;
    std::unique_ptr<PageList> m_archive;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QTimer m_idle;
    ZoomSetting m_zoom = ZoomSetting::PageWidth;
    int m_percentage = 100;
    double m_scale = 1;
    int m_current = 0;
    int m_busy = 0;
    QString m_status;
    int m_highlightPage = 0;
    QList<QRectF> m_highlights;
    int m_currentHighlight = -1;
};

} // namespace reporting
