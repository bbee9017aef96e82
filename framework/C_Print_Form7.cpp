/*
 * Builds the buttons, print dialog and popup menu that report dialogs share, and puts a guard
 * between the two action buttons and the handlers bound to them. The constructor binds the buttons
 * by slot name; FormCreate then sets those bindings aside and puts its own wrappers on the
 * buttons. From then on a click passes through ExecutaVisualiza or ExecutaImprime to runGuarded,
 * which calls the stored handler. The popup items click the matching button, so they take the same
 * route. A descendant's bindings must therefore be in place before FormCreate runs.
 */
#include "C_Print_Form7.h"

#include "framework/U_Preview7.h"
#include "framework/house_style.h"
#include "framework/ui_services.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace {

TSpeedButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    TSpeedButton *b = framework::toolBarButton(parent, QString::fromLatin1(name), caption, QSize(65, 26), hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

// A blank spacer, as high as the buttons from makeButton (26), so it widens the row without making
// it taller.
QWidget *makeSeparator(QWidget *parent, const char *name, int width)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedSize(width, 26);
    return w;
}

} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget *parent)
    : TCF_Global_Form7(parent), m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("CF_Print_Form7"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setClientSize(481, 199);

    // The dialog works on m_printer, which the initializer list has already created and which this
    // object owns.
    PrintDialog1 = new QPrintDialog(m_printer.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    B_Imprime = makeButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Visualiza = makeButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"),
                             QStringLiteral("Exibir o relatório em vídeo"));
    B_Sair = makeButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    Template_Separator2 = makeSeparator(ToolBar1, "Template_Separator2", 8);
    // The cast is unchecked: it relies on the base constructor having given ToolBar1 a
    // QHBoxLayout. The order of the addWidget calls, not of creation, sets the order on screen.
    auto *row = static_cast<QHBoxLayout *>(ToolBar1->layout());
    row->addWidget(B_Visualiza);
    row->addWidget(B_Imprime);
    row->addWidget(Template_Separator2);
    row->addWidget(B_Sair);

    // Bound by name: a descendant's slot of the same name takes over.
    B_Imprime->setOnClick({this, "B_ImprimeClick"});
    B_Visualiza->setOnClick({this, "B_VisualizaClick"});
    // FormCreate does not wrap this binding, so closing never goes through BotaoClicado.
    B_Sair->setOnClick({this, "B_SairClick"});

    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    auto addItem = [this](const char *name, const QString &caption, const QKeySequence &shortcut, const char *handler) {
        auto *a = new QAction(caption, Print_PopupMenu);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        Print_PopupMenu->addAction(a);
        // The lambda keeps its own copy of the event, since this local is gone by the time the
        // item is triggered. The action itself is passed on as the sender.
        const framework::NotifyEvent onClick(this, handler);
        connect(a, &QAction::triggered, this, [a, onClick] { framework::runHandler([&] { onClick(a); }); });
        return a;
    };
    Visualiza1 = addItem("Visualiza1", QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_I), "Visualiza1Click");
    Imprime1 = addItem("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), "Imprime1Click");
    N2 = Print_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = addItem("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4), "Sair1Click");
    // The menu's shortcuts act only where the menu is attached; it is attached
    // to nothing, so they do nothing.

    OnCreate = {this, "FormCreate"};
}

// Defaulted here rather than in the header because the unique_ptr needs the complete QPrinter type
// to delete it, and the header only forward-declares it.
TCF_Print_Form7::~TCF_Print_Form7() = default;

void TCF_Print_Form7::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
    // Capture must come before the wrappers are set. In the other order, or on a second run, the
    // stored handler would be the wrapper itself: a click would re-enter runGuarded, find
    // BotaoClicado set and abort without reaching the descendant's handler.
    EventoVisualizaFilho = B_Visualiza->OnClick();
    EventoImprimeFilho = B_Imprime->OnClick();
    B_Visualiza->setOnClick(framework::NotifyEvent([this](QObject *s) { ExecutaVisualiza(s); }));
    B_Imprime->setOnClick(framework::NotifyEvent([this](QObject *s) { ExecutaImprime(s); }));
    BotaoClicado = false;
}

// Empty on purpose: it gives the name binding a target, so a descendant without its own slot gets
// a button that does nothing.
void TCF_Print_Form7::B_VisualizaClick(QObject *) {}

void TCF_Print_Form7::B_ImprimeClick(QObject *) {}

void TCF_Print_Form7::B_SairClick(QObject *) { close(); }

void TCF_Print_Form7::ToolButton6Click(QObject *) { close(); }

void TCF_Print_Form7::B_ConfiguraClick(QObject *) { PrintDialog1->exec(); }

void TCF_Print_Form7::Visualiza1Click(QObject *) { B_Visualiza->Click(); }

void TCF_Print_Form7::Imprime1Click(QObject *) { B_Imprime->Click(); }

void TCF_Print_Form7::Sair1Click(QObject *) { B_Sair->Click(); }

void TCF_Print_Form7::ExecutaVisualiza(QObject *Sender) { runGuarded(EventoVisualizaFilho, Sender); }

// Shares BotaoClicado with ExecutaVisualiza, so a print is also refused while a preview is
// running, and the reverse.
void TCF_Print_Form7::ExecutaImprime(QObject *Sender) { runGuarded(EventoImprimeFilho, Sender); }

void TCF_Print_Form7::runGuarded(const framework::NotifyEvent &handler, QObject *Sender)
{
    // The focused control runs its exit processing now, so a value typed into
    // it is taken in before the action runs.
    setFocus(Qt::OtherFocusReason);
    // Tested before the flag is set and the scope guard armed, so a refused second click leaves
    // the running action's flag alone. This relies on Abort() not returning.
    if (BotaoClicado) framework::Abort();
    BotaoClicado = true;
    // Clears the flag on every way out, including an exception from the handler; otherwise both
    // buttons would stay blocked.
    const auto reset = qScopeGuard([this] { BotaoClicado = false; });
    if (handler) handler(Sender);
}

void TCF_Print_Form7::Preview(QObject *, reporting::Report *Report)
{
    // a top-level window without a parent
    framework::createPreview(nullptr)->Execute(Report);
}
