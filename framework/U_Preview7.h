#pragma once
// TCF_Preview7: the module's full-screen report preview. Framework layer. A
// maximised window around the reporting layer's page viewer, with buttons to
// close, print and move between pages, a page-number box, a zoom list, a
// status line and a context menu whose shortcuts work anywhere in the window.
// The window drives the viewer only; it never changes the report's settings.

#include "framework/NumEdit.h"
#include "framework/SpeedButton.h"
#include "reporting/viewer.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;

namespace reporting {
class Report;
}

class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget *parent = nullptr);
    ~TCF_Preview7() override;

    reporting::Viewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    QFrame *ToolBar1 = nullptr;
    TSpeedButton *B_Imprime = nullptr;
    QWidget *ToolButton7 = nullptr;
    TSpeedButton *B_Sair = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel2 = nullptr;
    TSpeedButton *SpeedButton3 = nullptr;
    TSpeedButton *SpeedButton4 = nullptr;
    TSpeedButton *SpeedButton5 = nullptr;
    TSpeedButton *SpeedButton6 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *N3 = nullptr;
    QAction *Sair1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;

    // True once the report's pages have been produced for the current showing.
    bool Executed = false;

    // Hands the report to the viewer and shows the window modally; returns when
    // the window closes.
    void Execute(reporting::Report *Report);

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
    void buildStatusLine();
    void buildMenu();
    void bindHandlers();
};

// The module-wide reference to the current preview window, set by whoever creates one.
extern QPointer<TCF_Preview7> CF_Preview7;
