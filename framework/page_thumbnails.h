#pragma once
// The preview's side panel of page thumbnails. Framework layer. One small
// picture per page of what the viewer shows, drawn only when it scrolls into
// sight, the most recently seen ones kept; the viewer's current page is the
// panel's current item, and a click on a thumbnail shows that page in the
// viewer.

#include <QListView>
#include <QPointer>

namespace reporting {
class PageSource;
class Viewer;
}

namespace framework {

class ThumbnailModel;

class PageThumbnails : public QListView {
    Q_OBJECT
public:
    // Pictures kept drawn: a few screens of the panel (about 46 KB each).
    static constexpr int kPicturesKept = 48;

    explicit PageThumbnails(reporting::Viewer *viewer, QWidget *parent = nullptr);

    // Pictures drawn and kept for the pages shown (they are drawn on demand).
    int drawnCount() const;

public slots:
    // Takes in pages produced since, another page source, and the current page.
    void refresh();

private:
    QPointer<reporting::Viewer> m_viewer;
    ThumbnailModel *m_model;
};

} // namespace framework
