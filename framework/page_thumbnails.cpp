#include "page_thumbnails.h"

#include "reporting/page_painter.h"
#include "reporting/page_source.h"
#include "reporting/viewer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QPainter>
#include <QPixmap>

namespace framework {

namespace {

constexpr QSize kThumbnailBox(96, 120);

} // namespace

// The pages of the viewer's source as list items: the page number as text and
// the page's picture, drawn the first time the view asks for it. The pictures
// most recently asked for are kept; the others are drawn again when seen, so
// that paging through a long report does not hold a picture of every page.
class ThumbnailModel : public QAbstractListModel {
public:
    explicit ThumbnailModel(QWidget *view)
        : QAbstractListModel(view), m_view(view), m_pictures(PageThumbnails::kPicturesKept)
    {
    }

    void follow(reporting::PageSource *source)
    {
        const int count = source ? source->pageCount() : 0;
        if (source != m_source || count < m_rows) {
            // another source, or a new production of the same report
            beginResetModel();
            m_source = source;
            m_rows = count;
            m_pictures.clear();
            endResetModel();
        } else if (count > m_rows) {
            beginInsertRows({}, m_rows, count - 1);
            m_rows = count;
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_rows; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows) return {};
        if (role == Qt::DisplayRole) return QString::number(index.row() + 1);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignHCenter | Qt::AlignTop);
        if (role == Qt::ToolTipRole) return QStringLiteral("Página %1").arg(index.row() + 1);
        // the size without the picture: laying the list out draws nothing
        if (role == Qt::SizeHintRole) return QSize(kThumbnailBox.width() + 8, kThumbnailBox.height() + 24);
        if (role != Qt::DecorationRole) return {};
        // drawn in the screen's pixels, so that they stay sharp at any scale;
        // on another screen they are drawn again
        const double ratio = m_view->devicePixelRatioF();
        if (ratio != m_ratio) {
            m_pictures.clear();
            m_ratio = ratio;
        }
        if (const QPixmap *kept = m_pictures.object(index.row())) return *kept;
        const QPixmap picture = draw(index.row());
        m_pictures.insert(index.row(), new QPixmap(picture));
        return picture;
    }

    int keptCount() const { return int(m_pictures.size()); }

private:
    QPixmap draw(int row) const
    {
        QPixmap pm(kThumbnailBox * m_ratio);
        pm.setDevicePixelRatio(m_ratio);
        pm.fill(Qt::transparent);
        if (!m_source || row >= m_source->pageCount()) return pm;
        const QSizeF paper = m_source->pageSizeMm();
        if (paper.isEmpty()) return pm;
        const double scale = std::min((kThumbnailBox.width() - 2) / paper.width(),
                                      (kThumbnailBox.height() - 2) / paper.height());
        const QSizeF size = paper * scale;
        const QRectF sheet((kThumbnailBox.width() - size.width()) / 2, (kThumbnailBox.height() - size.height()) / 2,
                           size.width(), size.height());
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(sheet, Qt::white);
        reporting::paintPage(p, m_source->page(row), scale, sheet.topLeft());
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sheet);
        return pm;
    }

    const QWidget *m_view;
    reporting::PageSource *m_source = nullptr;
    int m_rows = 0;
    mutable double m_ratio = 1;
    mutable QCache<int, QPixmap> m_pictures;
};

PageThumbnails::PageThumbnails(reporting::Viewer *viewer, QWidget *parent)
    : QListView(parent), m_viewer(viewer), m_model(new ThumbnailModel(this))
{
    setObjectName(QStringLiteral("PageThumbnails"));
    setModel(m_model);
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // every item has the size of the first: the view asks only the visible ones for their picture
    setUniformItemSizes(true);
    setIconSize(kThumbnailBox);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kThumbnailBox.width() + 40);
    setBackgroundRole(QPalette::Dark);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_viewer && index.isValid()) m_viewer->gotoPage(index.row() + 1);
    });
    connect(viewer, &reporting::Viewer::pageChange, this, &PageThumbnails::refresh);
    connect(viewer, &reporting::Viewer::statusChange, this, &PageThumbnails::refresh);
    refresh();
}

int PageThumbnails::drawnCount() const
{
    return m_model->keptCount();
}

void PageThumbnails::refresh()
{
    if (!m_viewer) return;
    m_model->follow(m_viewer->pageSource());
    const int current = m_viewer->absolutePageNo() - 1;
    const QModelIndex item = m_model->index(current, 0);
    if (item.isValid() && currentIndex() != item) {
        setCurrentIndex(item);
        scrollTo(item);
    } else if (!item.isValid()) {
        clearSelection();
    }
}

} // namespace framework
