#pragma once
// TCF_Print_Form7: the ancestor of every report dialog. Framework layer. It adds
// the preview, print and close buttons, a print popup menu (attached to no
// control), a print dialog, and a guard that runs the descendant's preview or
// print handler at most once at a time.
//
// A descendant provides its handlers as slots taking the sender (QObject *) and
// binds them in its constructor, by name: a slot named B_VisualizaClick takes
// over the inherited binding of B_Visualiza by itself; B_Imprime can be bound
// to another handler with B_Imprime->setOnClick({this, "B_VisualizaClick"}).
// FormCreate, run by afterConstruction(), then wraps both bindings in the guard.

#include "framework/C_Global_Form7.h"
#include "framework/SpeedButton.h"

#include <memory>

class QAction;
class QMenu;

namespace reporting {
class Report;
}
class QPrintDialog;
class QPrinter;

class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Print_Form7(QWidget *parent = nullptr);
    ~TCF_Print_Form7() override;

    QPrintDialog *PrintDialog1 = nullptr;
    TSpeedButton *B_Imprime = nullptr;
    TSpeedButton *B_Visualiza = nullptr;
    TSpeedButton *B_Sair = nullptr;
    QWidget *Template_Separator2 = nullptr;
    QMenu *Print_PopupMenu = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;
    QAction *Visualiza1 = nullptr;

    // True while a preview or print action started from one of the two action
    // buttons is running.
    bool botaoClicado() const { return BotaoClicado; }

public slots:
    void FormCreate(QObject *Sender);
    void B_VisualizaClick(QObject *Sender);  // placeholder for the descendant's preview
    void B_ImprimeClick(QObject *Sender);    // placeholder for the descendant's print
    void B_SairClick(QObject *Sender);
    void ToolButton6Click(QObject *Sender);
    void B_ConfiguraClick(QObject *Sender);
    void Visualiza1Click(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);

public:
    // Shows `Report` in a new preview window (CF_Preview7), modally, and
    // releases the window when it closes. Sender is not used.
    void Preview(QObject *Sender, reporting::Report *Report);

protected:
    bool BotaoClicado = false;
    // The handlers the descendant bound to the two action buttons, captured at creation.
    framework::NotifyEvent EventoVisualizaFilho;
    framework::NotifyEvent EventoImprimeFilho;

private:
    void ExecutaVisualiza(QObject *Sender);
    void ExecutaImprime(QObject *Sender);
    void runGuarded(const framework::NotifyEvent &handler, QObject *Sender);

    std::unique_ptr<QPrinter> m_printer;
};
