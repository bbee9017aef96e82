#pragma once
// TCF_Preview7: the module's full-screen report preview. Framework layer. A
// maximised window around the reporting layer's page viewer, with buttons to
// close, print and move between pages, a page-number box, a zoom list, a
// status line and a context menu whose shortcuts work anywhere in the window.
// The window drives the viewer only; it never changes the report's settings.

#include "reporting/text_search.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class TNumEdit;
class TSpeedButton;

namespace framework {
class PageThumbnails;
}
namespace reporting {
class Report;
class Viewer;
struct OutputSettings;
}

class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget *parent = nullptr);
    ~TCF_Preview7() override;

    reporting::Viewer *ppViewer1 = nullptr;  // the page box
    QFrame *Panel1 = nullptr;  // the status bar
    QLabel *L_Status = nullptr;  // the status line
    QFrame *ToolBar1 = nullptr;  // the toolbar
    TSpeedButton *B_Imprime = nullptr;  // "Imprime"
    QWidget *ToolButton7 = nullptr;  // a separator
    TSpeedButton *B_Sair = nullptr;  // "Sair"
    QFrame *Panel4 = nullptr;  // the toolbar's groups: pages, zoom, find
    QFrame *Panel2 = nullptr;  // "Paginação": the page buttons and number
    TSpeedButton *SpeedButton3 = nullptr;  // first page
    TSpeedButton *SpeedButton4 = nullptr;  // previous page
    TSpeedButton *SpeedButton5 = nullptr;  // next page
    TSpeedButton *SpeedButton6 = nullptr;  // last page
    TNumEdit *NumEdit1 = nullptr;  // the page number
    QLabel *Label2 = nullptr;  // "Paginação"
    QFrame *Panel3 = nullptr;  // the zoom group
    QLabel *Label3 = nullptr;  // "Zoom"
    QMenu *PopupMenu1 = nullptr;  // the page box's context menu
    QAction *Imprime1 = nullptr;  // "Imprime"
    QAction *N1 = nullptr;  // a separator
    QAction *Irparapgina1 = nullptr;  // "Ir para página ..."
    QAction *Zoom1 = nullptr;  // "Zoom"
    QAction *N3 = nullptr;  // a separator
    QAction *Sair1 = nullptr;  // "Sair"
    QComboBox *AdrockComboBox1 = nullptr;  // the zoom
    // Saving the pages to a file, sending them by e-mail, the thumbnails panel.
    TSpeedButton *B_Arquivo = nullptr;
    TSpeedButton *B_Email = nullptr;
    TSpeedButton *B_Miniaturas = nullptr;
    framework::PageThumbnails *Miniaturas = nullptr;
    QAction *Miniaturas1 = nullptr;
    QAction *N2 = nullptr;  // a separator
    QAction *Arquivo1 = nullptr;
    QAction *AbrirArquivo1 = nullptr;
    QAction *Email1 = nullptr;
    // Finding a text in the pages: the button, the field in the toolbar
    // (hidden until asked for) and the menu items with Ctrl+F, F3, Shift+F3.
    TSpeedButton *B_Localizar = nullptr;
    QFrame *PanelLocalizar = nullptr;
    QLabel *LabelLocalizar = nullptr;
    QLineEdit *E_Localizar = nullptr;
    QAction *N4 = nullptr;  // a separator
    QAction *Localizar1 = nullptr;
    QAction *LocalizarProxima1 = nullptr;
    QAction *LocalizarAnterior1 = nullptr;

    // True once the report's pages have been produced for the current showing.
    bool Executed = false;

    // Hands the report to the viewer and shows the window modally; returns when
    // the window closes.
    void Execute(reporting::Report *Report);
    // The same for the pages of a report archive (ReportError when unreadable).
    void ExecuteArchive(const QString &path);

    // A remark on the pages shown, after the viewer's status text
    // (an empty result: no asset matched the choices).
    void setStatusNotice(const QString &notice);
    void setThumbnailsVisible(bool visible);

    // Keyboard navigation from the page box. The key is not consumed.
    void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

public slots:
    void FormShow(QObject *Sender);
    void NumEdit1Enter(QObject *Sender);
    void NumEdit1Exit(QObject *Sender);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);
    void SpeedButton3Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void SpeedButton5Click(QObject *Sender);
    void SpeedButton6Click(QObject *Sender);
    void AdrockComboBox1Change(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Irparapgina1Click(QObject *Sender);
    void Zoom1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    // The pages to a file: the save dialog with its file types (PDF first).
    void B_ArquivoClick(QObject *Sender);
    // The pages as a PDF to the desktop's mail program; when none answers, a
    // message and the save dialog for the PDF.
    void B_EmailClick(QObject *Sender);
    void B_MiniaturasClick(QObject *Sender);
    void Miniaturas1Click(QObject *Sender);
    void Arquivo1Click(QObject *Sender);
    // Shows the pages of a report archive chosen by the user.
    void AbrirArquivo1Click(QObject *Sender);
    void Email1Click(QObject *Sender);
    // Opens the find field, its text selected.
    void B_LocalizarClick(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    // The next and the previous occurrence of the find field's text, across
    // pages and wrapping at the ends; the field opens when it is empty.
    void LocalizarProxima1Click(QObject *Sender);
    void LocalizarAnterior1Click(QObject *Sender);
    void SpeedButton1Click(QObject *Sender);  // bound to no control
    void SpeedButton2Click(QObject *Sender);  // bound to no control

protected:
    void showEvent(QShowEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts: the toolbar with its two buttons and the page
    // and zoom groups; the status line; the context menu; the handlers.
    void buildToolBar();
    void buildPagingGroup();
    void buildZoomGroup();
    void buildFindGroup();
    void buildStatusLine();
    void buildMenu();
    void bindHandlers();
    // Pages still being produced are produced now, the status line counting them.
    void produceRemainingPages();
    // `type`: index in framework::reportFileTypes(); -1 for the settings' default.
    void saveToFile(int type);
    reporting::OutputSettings outputSettings() const;
    void findText(bool forward);
    void showFound();
    void closeFind();
    // The pages changed (another production, an archive): the search starts afresh.
    void forgetFound();
    void countOccurrences();
    void updateFindNotice();

    QString m_notice;
    QString m_findNotice;
    reporting::TextFinder m_finder;
    std::optional<reporting::TextFinder::Hit> m_found;
    QTimer m_counting;
};

// The module-wide reference to the current preview window, while it lives.
extern QPointer<TCF_Preview7> CF_Preview7;

namespace framework {
// A new preview window, which CF_Preview7 names from now on; it is destroyed
// with the returned owner, also when producing or showing the pages fails.
std::unique_ptr<TCF_Preview7> createPreview(QWidget *parent);
}
