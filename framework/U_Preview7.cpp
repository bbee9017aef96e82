/*
 * Builds a modal window that shows a report's pages, and turns buttons, menu items, shortcuts and
 * keys into calls on the page viewer. The constructor creates the widgets, and its last building
 * step connects them, so a handler can count on them all being there. Control then runs back the
 * other way: the viewer's signals refresh the page number and the status line. Pages are produced
 * when the page box is entered, and printing, saving and mailing first complete the ones still
 * due. The text search keeps its finder, its current hit and a counting timer together, and all
 * three are cleared when the pages change.
 */
#include "U_Preview7.h"

#include "framework/NumEdit.h"
#include "framework/SpeedButton.h"
#include "framework/house_style.h"
#include "framework/page_thumbnails.h"
#include "framework/report_files.h"
#include "framework/report_mail.h"
#include "framework/ui_services.h"
#include "reporting/report.h"
#include "reporting/report_error.h"
#include "reporting/text_metrics.h"
#include "reporting/viewer.h"

#include "data/format_settings.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

// A QPointer reads null once the window is destroyed, so a user of this reference has to test it
// before each use. A later createPreview points it at the newer window even if the earlier one
// still exists.
QPointer<TCF_Preview7> CF_Preview7;

// The returned owner deletes the window, but Qt also deletes the children of a destroyed parent. A
// parent given here therefore has to outlive the returned owner.
std::unique_ptr<TCF_Preview7> framework::createPreview(QWidget *parent)
{
    auto preview = std::make_unique<TCF_Preview7>(parent);
    CF_Preview7 = preview.get();
    return preview;
}

namespace {

using framework::Glyph;
using framework::glyphIcon;
using framework::kNavy;

// The button belongs to parent, so callers keep a plain pointer. It has an icon and no caption,
// hence no accelerator: the tooltip is what tells the user its purpose.
TSpeedButton *makeButton(QWidget *parent, const char *name, const QString &hint, const QIcon &icon, QSize size)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setFixedSize(size);
    return b;
}

// With lowered set, the panel gets a sunken frame that marks a group of controls; otherwise it is
// a frameless container used for layout.
QFrame *makePanel(QWidget *parent, const char *name, bool lowered)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(lowered ? QFrame::StyledPanel : QFrame::NoFrame);
    f->setFrameShadow(lowered ? QFrame::Sunken : QFrame::Plain);
    return f;
}

QLabel *makeCaption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    framework::setTextColor(l, kNavy);
    return l;
}

// The zoom list, in order, with the viewer setting each item selects.
struct ZoomItem {
    // UTF-8 text that is both the caption in the list and the key by which AdrockComboBox1Change
    // finds the entry, so two entries must not share a text.
    const char *text;
    reporting::Viewer::ZoomSetting setting;
    // Read for the Percentage setting alone; the two fitting modes leave it 0.
    int percentage;
};
// The first entry has to stay the page-width one: the constructor gives the viewer that setting
// and FormShow selects index 0, so the list and the viewer agree on opening. "Tamanho Normal" and
// "100%" both lead to 100.
constexpr ZoomItem kZoomItems[] = {
    {"Largura da Página", reporting::Viewer::ZoomSetting::PageWidth, 0},
    {"Página Inteira", reporting::Viewer::ZoomSetting::WholePage, 0},
    {"Tamanho Normal", reporting::Viewer::ZoomSetting::Percentage, 100},
    {"10%", reporting::Viewer::ZoomSetting::Percentage, 10},
    {"25%", reporting::Viewer::ZoomSetting::Percentage, 25},
    {"50%", reporting::Viewer::ZoomSetting::Percentage, 50},
    {"75%", reporting::Viewer::ZoomSetting::Percentage, 75},
    {"100%", reporting::Viewer::ZoomSetting::Percentage, 100},
    {"150%", reporting::Viewer::ZoomSetting::Percentage, 150},
};

} // namespace

// The order of the steps matters. The window font is set before the building parts, which derive
// the page box's and the status line's fonts from it; the viewer exists before the thumbnails that
// take it; and bindHandlers comes after everything whose pointers it uses.
TCF_Preview7::TCF_Preview7(QWidget *parent) : QDialog(parent)
{
    reporting::installFontSubstitutions();
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    // These flags replace the default ones of a dialog: Qt::Window with the minimise and maximise
    // hints makes it behave like a main window, even when it has a parent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The size the window returns to when the user restores it, since Execute and ExecuteArchive
    // open it maximised.
    resize(941, 658);

    buildToolBar();
    ppViewer1 = new reporting::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomSetting(reporting::Viewer::ZoomSetting::PageWidth);
    Miniaturas = new framework::PageThumbnails(ppViewer1, this);
    buildStatusLine();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(ToolBar1);
    auto *toolBarEdge = new QFrame(this);  // the line on the toolbar's bottom edge
    toolBarEdge->setObjectName(QStringLiteral("ToolBar1Edge"));
    toolBarEdge->setFrameShape(QFrame::HLine);
    toolBarEdge->setFrameShadow(QFrame::Sunken);
    main->addWidget(toolBarEdge);
    auto *pages = new QHBoxLayout;
    pages->setSpacing(0);
    pages->addWidget(Miniaturas);
    pages->addWidget(ppViewer1, 1);
    main->addLayout(pages, 1);
    main->addWidget(Panel1);

    buildMenu();
    bindHandlers();

    // The page box is the first control to take the focus.
    setFocusProxy(NumEdit1);
    // Entering the box is also what starts the production of the pages, through NumEdit1Enter, so
    // giving the first focus to another control would delay it.
    NumEdit1->setFocus();
}

// The order on screen comes from the addWidget calls at the end, not from the order of creation:
// B_Imprime is created first, yet B_Sair stands at the left. Panel4 has to exist before the three
// group builders, which create their panels inside it.
void TCF_Preview7::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 3);
    bar->setSpacing(0);

    // The letter after & in a caption becomes its Alt shortcut. The letters have to differ from
    // one another (now I, S, A, E, M and L), because TSpeedButton::event does not click on an
    // ambiguous shortcut.
    auto bigButton = [this](const char *name, const QString &caption, const QString &hint, Glyph g) {
        TSpeedButton *b = framework::toolBarButton(ToolBar1, QString::fromLatin1(name), caption, QSize(65, 50), hint);
        b->setIcon(glyphIcon(g, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        return b;
    };
    B_Imprime = bigButton("B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), Glyph::Print);
    ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedWidth(8);
    B_Sair = bigButton("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), Glyph::Close);
    B_Arquivo = bigButton("B_Arquivo", QStringLiteral("&Arquivo"),
                          QStringLiteral("Salvar o relatório em arquivo (PDF ou arquivo de relatório)"), Glyph::File);
    B_Email = bigButton("B_Email", QStringLiteral("&E-mail"), QStringLiteral("Enviar por e-mail"), Glyph::Mail);
    B_Miniaturas = bigButton("B_Miniaturas", QStringLiteral("&Miniaturas"),
                             QStringLiteral("Mostrar ou ocultar as miniaturas das páginas"), Glyph::Pages);
    B_Localizar = bigButton("B_Localizar", QStringLiteral("&Localizar"), QStringLiteral("Localizar um texto no relatório"),
                            Glyph::Find);
    B_Miniaturas->setFixedWidth(75);
    B_Miniaturas->setCheckable(true);
    // Starts checked, as Miniaturas1 does in the menu; from then on setThumbnailsVisible keeps the
    // two marks and the panel in step.
    B_Miniaturas->setChecked(true);

    Panel4 = makePanel(ToolBar1, "Panel4", false);
    auto *groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(4);

    buildPagingGroup();
    buildZoomGroup();
    buildFindGroup();
    groups->addWidget(Panel2);
    groups->addWidget(Panel3);
    groups->addWidget(PanelLocalizar);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_Arquivo);
    bar->addWidget(B_Email);
    bar->addWidget(B_Localizar);
    bar->addWidget(ToolButton7);
    bar->addWidget(Panel4);
    bar->addWidget(B_Miniaturas);
    bar->addStretch(1);
}

// "Paginação": first, previous, the page box, next, last.
void TCF_Preview7::buildPagingGroup()
{
    Panel2 = makePanel(Panel4, "Panel2", true);
    auto *pageGroup = new QVBoxLayout(Panel2);
    pageGroup->setContentsMargins(3, 1, 3, 2);
    pageGroup->setSpacing(1);
    Label2 = makeCaption(Panel2, "Label2", QStringLiteral("Paginação"));
    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(1);
    SpeedButton3 = makeButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"), glyphIcon(Glyph::First, 16), QSize(25, 25));
    SpeedButton4 = makeButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"), glyphIcon(Glyph::Prior, 16), QSize(25, 25));
    SpeedButton5 = makeButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"), glyphIcon(Glyph::Next, 16), QSize(25, 25));
    SpeedButton6 = makeButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), glyphIcon(Glyph::Last, 16), QSize(25, 25));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    // A copy of the window's font, so the box keeps its family and changes just the size and the
    // weight.
    QFont boxFont = font();
    boxFont.setPointSize(10);
    boxFont.setBold(true);
    NumEdit1->setFont(boxFont);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedSize(60, 25);
    pageRow->addWidget(SpeedButton3);
    pageRow->addWidget(SpeedButton4);
    pageRow->addWidget(NumEdit1);
    pageRow->addWidget(SpeedButton5);
    pageRow->addWidget(SpeedButton6);
    pageGroup->addWidget(Label2);
    pageGroup->addLayout(pageRow);
}

// "Zoom": the zoom list.
void TCF_Preview7::buildZoomGroup()
{
    Panel3 = makePanel(Panel4, "Panel3", true);
    auto *zoomGroup = new QVBoxLayout(Panel3);
    zoomGroup->setContentsMargins(3, 1, 3, 2);
    zoomGroup->setSpacing(1);
    Label3 = makeCaption(Panel3, "Label3", QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // Items are added in table order, so an index in the list is also an index in kZoomItems.
    for (const ZoomItem &z : kZoomItems) AdrockComboBox1->addItem(QString::fromUtf8(z.text));
    AdrockComboBox1->setMinimumWidth(130);
    zoomGroup->addWidget(Label3);
    zoomGroup->addWidget(AdrockComboBox1);
}

// "Localizar": the search text, hidden until the search is asked for.
void TCF_Preview7::buildFindGroup()
{
    PanelLocalizar = makePanel(Panel4, "PanelLocalizar", true);
    auto *findGroup = new QVBoxLayout(PanelLocalizar);
    findGroup->setContentsMargins(3, 1, 3, 2);
    findGroup->setSpacing(1);
    LabelLocalizar = makeCaption(PanelLocalizar, "LabelLocalizar", QStringLiteral("Localizar"));
    E_Localizar = new QLineEdit(PanelLocalizar);
    E_Localizar->setObjectName(QStringLiteral("E_Localizar"));
    E_Localizar->setToolTip(QStringLiteral("Enter ou F3: próxima ocorrência; Shift+F3: anterior; Esc: fechar"));
    E_Localizar->setFixedWidth(180);
    findGroup->addWidget(LabelLocalizar);
    findGroup->addWidget(E_Localizar);
    // Hiding the panel explicitly keeps it hidden when the window itself is shown; it appears when
    // B_LocalizarClick shows it.
    PanelLocalizar->hide();
}

void TCF_Preview7::buildStatusLine()
{
    Panel1 = makePanel(this, "Panel1", false);
    Panel1->setFixedHeight(15);
    auto *status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 0, 4, 0);
    // The dots stand until the first call of ppViewer1StatusChange replaces them.
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    framework::setTextColor(L_Status, Qt::black);
    status->addWidget(L_Status);
}

void TCF_Preview7::buildMenu()
{
    // the context menu; its shortcuts belong to the whole window
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action goes both into the menu and into the window. Adding it to the window lets its
    // shortcut work while the menu is closed, and puts it in actions(), where eventFilter looks up
    // the keys that the page box must give up. The handler receives the action as its sender and
    // runs under runHandler.
    auto addItem = [this](const char *name, const QString &caption, const QKeySequence &shortcut,
                          void (TCF_Preview7::*handler)(QObject *)) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        PopupMenu1->addAction(a);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, a, handler] { framework::runHandler([&] { (this->*handler)(a); }); });
        return a;
    };
    auto addSeparator = [this](const char *name) {
        QAction *s = PopupMenu1->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    Imprime1 = addItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), &TCF_Preview7::Imprime1Click);
    N1 = addSeparator("N1");
    Irparapgina1 = addItem("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                           &TCF_Preview7::Irparapgina1Click);
    Zoom1 = addItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TCF_Preview7::Zoom1Click);
    Miniaturas1 = addItem("Miniaturas1", QStringLiteral("Miniaturas"), QKeySequence(Qt::CTRL | Qt::Key_M),
                          &TCF_Preview7::Miniaturas1Click);
    Miniaturas1->setCheckable(true);
    Miniaturas1->setChecked(true);
    N2 = addSeparator("N2");
    Arquivo1 = addItem("Arquivo1", QStringLiteral("Salvar em arquivo ..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                       &TCF_Preview7::Arquivo1Click);
    AbrirArquivo1 = addItem("AbrirArquivo1", QStringLiteral("Abrir arquivo de relatório ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_O), &TCF_Preview7::AbrirArquivo1Click);
    Email1 = addItem("Email1", QStringLiteral("Enviar por e-mail"), QKeySequence(Qt::CTRL | Qt::Key_E),
                     &TCF_Preview7::Email1Click);
    N4 = addSeparator("N4");
    Localizar1 = addItem("Localizar1", QStringLiteral("Localizar ..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                         &TCF_Preview7::Localizar1Click);
    LocalizarProxima1 = addItem("LocalizarProxima1", QStringLiteral("Localizar próxima"), QKeySequence(Qt::Key_F3),
                                &TCF_Preview7::LocalizarProxima1Click);
    LocalizarAnterior1 = addItem("LocalizarAnterior1", QStringLiteral("Localizar anterior"),
                                 QKeySequence(Qt::SHIFT | Qt::Key_F3), &TCF_Preview7::LocalizarAnterior1Click);
    N3 = addSeparator("N3");
    // Esc closes the window, except while the find field has the focus: there eventFilter claims
    // the key first and closes the field instead.
    Sair1 = addItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), &TCF_Preview7::Sair1Click);
}

// The buttons are bound by the slot's name as text, which the compiler does not check, so renaming
// a slot means changing its string here as well. The viewer, the zoom list and the timer are
// connected through lambdas that run the handler under runHandler.
void TCF_Preview7::bindHandlers()
{
    B_Imprime->setOnClick({this, "B_ImprimeClick"});
    B_Sair->setOnClick({this, "B_SairClick"});
    B_Arquivo->setOnClick({this, "B_ArquivoClick"});
    B_Email->setOnClick({this, "B_EmailClick"});
    B_Miniaturas->setOnClick({this, "B_MiniaturasClick"});
    B_Localizar->setOnClick({this, "B_LocalizarClick"});
    E_Localizar->installEventFilter(this);
    // textEdited reports the user's typing and not setText. Dropping the hit makes the next search
    // start from the page shown, and makes a counting tick that is still pending do nothing.
    connect(E_Localizar, &QLineEdit::textEdited, this, [this] { m_found.reset(); });
    // The occurrences are counted while the user reads, a slice at a time.
    m_counting.setSingleShot(true);
    // Each slice starts 20 ms after the previous one ended, which leaves the event loop time for
    // input and painting in between.
    m_counting.setInterval(20);
    connect(&m_counting, &QTimer::timeout, this, [this] { framework::runHandler([this] { countOccurrences(); }); });
    SpeedButton3->setOnClick({this, "SpeedButton3Click"});
    SpeedButton4->setOnClick({this, "SpeedButton4Click"});
    SpeedButton5->setOnClick({this, "SpeedButton5Click"});
    SpeedButton6->setOnClick({this, "SpeedButton6Click"});
    connect(NumEdit1, &TNumEdit::entered, this, [this] { NumEdit1Enter(NumEdit1); });
    connect(NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(NumEdit1); });
    NumEdit1->installEventFilter(this);
    // activated is emitted for the user's choices, even when the same item is chosen again, so
    // picking the current zoom once more applies it again.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { framework::runHandler([this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(ppViewer1, &reporting::Viewer::pageChange, this,
            [this] { framework::runHandler([this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &reporting::Viewer::statusChange, this,
            [this] { framework::runHandler([this] { ppViewer1StatusChange(ppViewer1); }); });
    // A failure while the rest of the pages were produced in the background:
    // shown like any other error; the next entry into the page box tries again.
    connect(ppViewer1, &reporting::Viewer::productionFailed, this, [this](const QString &message) {
        Executed = false;
        framework::showException(std::make_exception_ptr(reporting::ReportError(message)));
    });
}

TCF_Preview7::~TCF_Preview7() = default;

// The pages are not requested here. exec() shows the window, FormShow clears Executed, and the
// focus reaching the page box produces them. The call blocks until the window closes, so Report
// has to live that long. With a null Report the window still opens, and the steps that need a
// report return early.
void TCF_Preview7::Execute(reporting::Report *Report)
{
    ppViewer1->setReport(Report);
    // A new production makes the finder's hits and highlights stale, so the search is dropped
    // whenever the report resets its pages.
    if (Report) connect(Report, &reporting::Report::pagesReset, this, &TCF_Preview7::forgetFound);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// The archive is opened before exec(), so an error in reading it reaches the caller without the
// window having been shown.
void TCF_Preview7::ExecuteArchive(const QString &path)
{
    ppViewer1->openArchive(path);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// The notice is kept in a field of its own, so it survives later changes of the viewer's status
// and of the search result. An empty string takes it off the line.
void TCF_Preview7::setStatusNotice(const QString &notice)
{
    m_notice = notice;
    ppViewer1StatusChange(ppViewer1);
}

// The one place that changes the panel together with both check marks. setChecked emits neither
// clicked nor triggered, so the handlers that call this are not called back.
void TCF_Preview7::setThumbnailsVisible(bool visible)
{
    Miniaturas->setVisible(visible);
    B_Miniaturas->setChecked(visible);
    Miniaturas1->setChecked(visible);
}

// Without a report, as with an archive opened on its own, the default settings apply.
reporting::OutputSettings TCF_Preview7::outputSettings() const
{
    if (reporting::Report *r = ppViewer1->report()) return r->outputSettings();
    return {};
}

void TCF_Preview7::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would clear Executed and set the zoom list back to its
    // first item in the middle of a session.
    if (!e->spontaneous()) framework::runHandler([this] { FormShow(this); });
}

void TCF_Preview7::contextMenuEvent(QContextMenuEvent *e)
{
    PopupMenu1->popup(e->globalPos());
}

// Qt sends a key first as ShortcutOverride, asking whether the focused widget wants it for itself,
// and then as KeyPress if no shortcut took it. The page box gives up the window's shortcuts in the
// first phase and navigates in the second; the find field does the opposite with Esc and Enter,
// claiming them first and acting on them afterwards.
bool TCF_Preview7::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyEvent = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (watched == NumEdit1 && keyEvent) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The window's shortcuts win over the box's own editing keys (Ctrl+Z).
            const QKeySequence pressed(ke->keyCombination());
            // Returning true without accepting the event keeps the box from claiming the key, so
            // Qt goes on to trigger the action. Ctrl+Z thus runs Zoom1Click instead of undoing the
            // typing in the box.
            for (QAction *a : actions())
                if (!a->shortcut().isEmpty() && a->shortcut() == pressed) return true;
        } else {
            int key = ke->key();
            framework::runHandler([&] { NumEdit1KeyDown(NumEdit1, key, ke->modifiers()); });
            // The key is passed by reference, and a handler consumes it by setting it to 0.
            // NumEdit1KeyDown leaves it unchanged, so the box handles the same key after the
            // viewer has moved.
            if (key == 0) return true;
        }
    }
    if (watched == E_Localizar && keyEvent) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Other keys take the normal path, so typing works as usual and F3 still reaches the
        // menu's shortcut.
        if (ke->key() != Qt::Key_Escape && !enter) return QDialog::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            ke->accept();  // Esc closes the field, not the window
        } else if (enter) {
            // Enter searches forwards, Shift+Enter backwards.
            framework::runHandler([&] { findText(!(ke->modifiers() & Qt::ShiftModifier)); });
        } else {
            closeFind();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- handlers

void TCF_Preview7::FormShow(QObject *)
{
    // Each showing starts with no pages produced, so the next entry into the page box asks the
    // report for them.
    Executed = false;
    // Selecting the first item is a matter of display here: with the signals blocked, no listener
    // takes it for a new zoom.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TCF_Preview7::NumEdit1Enter(QObject *)
{
    // The box is entered many times in one showing, for example after each choice of zoom; the
    // flag limits the production to the first successful entry.
    if (Executed) return;
    reporting::Report *report = ppViewer1->report();
    if (!report) return;
    framework::HourglassGuard hourglass;
    report->printToDevices();
    // Set after printToDevices has returned. If that throws, the flag stays false and the next
    // entry tries again.
    Executed = true;
}

// Runs both when the box is left and when Enter is pressed in it. The value goes through its text,
// so one that does not read as an int is refused: 3 becomes "3" and leads to page 3, while a
// number too large for an int makes toInt fail and raises the error.
void TCF_Preview7::NumEdit1Exit(QObject *)
{
    const QString text = data::floatToStr(NumEdit1->Value());
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok) throw reporting::ReportError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    framework::HourglassGuard hourglass;
    ppViewer1->gotoPage(page);
}

void TCF_Preview7::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    QScrollBar *V = ppViewer1->verticalScrollBar();
    QScrollBar *H = ppViewer1->horizontalScrollBar();
    // The lowest scroll position: a page 1400 high in a client area of 600 gives 800. It is
    // computed at each call, so after priorPage it refers to the page then shown.
    auto bottom = [this] { return ppViewer1->verticalRange() - ppViewer1->clientHeight(); };
    // The mask ignores other modifiers such as the keypad's. Ctrl+End on the keypad still counts
    // as Ctrl alone, while Ctrl+Shift+End does not and moves within the page.
    const bool ctrlAlone = (Shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    framework::HourglassGuard hourglass;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // At the top of a page the key turns back to the previous page and shows its end, so
        // reading backwards continues where the eye expects it.
        if (V->value() == 0) {
            ppViewer1->priorPage();
            V->setValue(bottom());
        } else {
            V->setValue(V->value() - 10 * V->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // The page turns when the position is exactly the bottom. From 750, with a single step of
        // 10 and a scroll bar ending at 800, one press asks for 850 and is clamped to 800; the
        // next press turns the page and starts at its top.
        if (V->value() == bottom()) {
            ppViewer1->nextPage();
            V->setValue(0);
        } else {
            V->setValue(V->value() + 10 * V->singleStep());
        }
        break;
    case Qt::Key_End:
        if (ctrlAlone) ppViewer1->lastPage();
        else V->setValue(bottom());
        break;
    case Qt::Key_Home:
        if (ctrlAlone) ppViewer1->firstPage();
        else V->setValue(0);
        break;
    case Qt::Key_Left:
        H->setValue(H->value() - H->singleStep());
        break;
    case Qt::Key_Up:
        V->setValue(V->value() - V->singleStep());
        break;
    case Qt::Key_Right:
        H->setValue(H->value() + H->singleStep());
        break;
    case Qt::Key_Down:
        V->setValue(V->value() + V->singleStep());
        break;
    default:
        break;
    }
}

// Shows the number without navigating: the box leads to a page through NumEdit1Exit, so this does
// not loop back into the viewer.
void TCF_Preview7::ppViewer1PageChange(QObject *)
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TCF_Preview7::ppViewer1StatusChange(QObject *)
{
    // Empty parts are left out, so no stray separator appears: with no viewer text, a hit and a
    // notice "X" give "ocorrência 2 de 7 - X".
    QStringList parts;
    for (const QString &part : {ppViewer1->statusText(), m_findNotice, m_notice})
        if (!part.isEmpty()) parts << part;
    L_Status->setText(parts.join(QStringLiteral(" - ")));
    // shows the progress of a long production, which keeps the event loop busy
    L_Status->repaint();
}

// The four page buttons leave the page number to the viewer's pageChange signal. They take no
// focus, so a click does not leave the page box, and a number typed there is not acted on first.
void TCF_Preview7::SpeedButton3Click(QObject *)
{
    framework::HourglassGuard hourglass;
    ppViewer1->firstPage();
}

void TCF_Preview7::SpeedButton4Click(QObject *)
{
    framework::HourglassGuard hourglass;
    ppViewer1->priorPage();
}

void TCF_Preview7::SpeedButton5Click(QObject *)
{
    framework::HourglassGuard hourglass;
    ppViewer1->nextPage();
}

void TCF_Preview7::SpeedButton6Click(QObject *)
{
    framework::HourglassGuard hourglass;
    ppViewer1->lastPage();
}

// Finds the entry by its text and stops at the first match: "75%" calls setZoomPercentage(75),
// "Página Inteira" calls setZoomSetting.
void TCF_Preview7::AdrockComboBox1Change(QObject *)
{
    const QString text = AdrockComboBox1->currentText();
    for (const ZoomItem &z : kZoomItems) {
        if (text != QString::fromUtf8(z.text)) continue;
        if (z.setting == reporting::Viewer::ZoomSetting::Percentage) ppViewer1->setZoomPercentage(z.percentage);
        else ppViewer1->setZoomSetting(z.setting);
        break;
    }
    // With the focus back in the page box, the arrow and page keys scroll the page again instead
    // of changing the zoom item.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick(QObject *)
{
    // Completes the pages before printing. If the production throws, print is not reached and the
    // error goes to whoever ran the handler.
    produceRemainingPages();
    ppViewer1->print();
}

void TCF_Preview7::produceRemainingPages()
{
    // the status line counts the pages as they come
    reporting::Report *report = ppViewer1->report();
    // An archive without a report has nothing left to produce, and a complete report is not
    // produced again.
    if (!report || report->isComplete()) return;
    framework::HourglassGuard hourglass;
    report->produceAll();
}

void TCF_Preview7::B_ArquivoClick(QObject *)
{
    saveToFile(-1);
}

void TCF_Preview7::saveToFile(int type)
{
    reporting::PageSource *pages = ppViewer1->pageSource();
    if (!pages) return;
    produceRemainingPages();
    // A reopened archive has no rows behind it to export.
    reporting::Report *report = ppViewer1->report();
    const reporting::FileExports noExports;
    // The viewer may hold a report while showing pages from another source. The report's exports
    // are offered only if the pages shown are its own; otherwise the empty set goes to the dialog.
    // Both referents last until the call below returns.
    const reporting::FileExports &exports = report && pages == report ? report->fileExports() : noExports;
    framework::saveReportFile(this, *pages, outputSettings(), type, exports);
}

void TCF_Preview7::B_EmailClick(QObject *)
{
    reporting::PageSource *pages = ppViewer1->pageSource();
    if (!pages) return;
    produceRemainingPages();
    // Just the file name is kept for the attachment, without the folder: a path ending in
    // "/lista.pdf" gives "lista.pdf".
    const QString attachment = QFileInfo(framework::outputPath(outputSettings().textFileName)).fileName();
    framework::HourglassGuard hourglass;
    framework::sendByMail(*pages, pages->documentName(), attachment, this, [this](const QString &) {
        framework::runHandler([this] {
            framework::showMessage(QStringLiteral("Nenhum programa de e-mail respondeu. Salve o relatório em PDF "
                                                  "para enviá-lo como anexo pelo seu programa de e-mail."));
            // Type 0 is the first of the file types, PDF, which is the format the message has just
            // told the user to save.
            saveToFile(0);
        });
    });
}

void TCF_Preview7::B_MiniaturasClick(QObject *)
{
    // The wanted state comes from the panel, not from the button, because the click has already
    // toggled the button's own mark.
    setThumbnailsVisible(!Miniaturas->isVisible());
}

void TCF_Preview7::Miniaturas1Click(QObject *)
{
    // Qt toggles a checkable action before it emits triggered, so the mark already holds the state
    // the user asked for.
    setThumbnailsVisible(Miniaturas1->isChecked());
}

void TCF_Preview7::Arquivo1Click(QObject *)
{
    // Goes through the button's Click(), so the menu item runs whatever handler the button is
    // bound to. An exception passes through Click() to the runHandler around the menu action.
    B_Arquivo->Click();
}

void TCF_Preview7::AbrirArquivo1Click(QObject *)
{
    const QString path = framework::chooseArchive(this, outputSettings());
    // An empty path means that no archive was chosen, and the pages shown stay as they are.
    if (path.isEmpty()) return;
    framework::HourglassGuard hourglass;
    ppViewer1->openArchive(path);
    // The old hits and the notice describe the previous pages, so both go once the archive has
    // opened. If openArchive throws, neither line runs.
    forgetFound();
    setStatusNotice(QString());
}

void TCF_Preview7::Email1Click(QObject *)
{
    B_Email->Click();
}

void TCF_Preview7::B_LocalizarClick(QObject *)
{
    // The panel is shown before the focus is set, since a hidden field cannot take the keyboard.
    PanelLocalizar->show();
    E_Localizar->setFocus(Qt::ShortcutFocusReason);
    E_Localizar->selectAll();
}

void TCF_Preview7::Localizar1Click(QObject *)
{
    B_Localizar->Click();
}

void TCF_Preview7::LocalizarProxima1Click(QObject *)
{
    if (E_Localizar->text().isEmpty()) B_Localizar->Click();
    else findText(true);
}

void TCF_Preview7::LocalizarAnterior1Click(QObject *)
{
    if (E_Localizar->text().isEmpty()) B_Localizar->Click();
    else findText(false);
}

// Brings the finder up to date with the pages and the text, then searches on from the last hit, or
// from the page shown when there is none. A change of source or text drops the hit, because its
// position belongs to the earlier search.
void TCF_Preview7::findText(bool forward)
{
    const QString text = E_Localizar->text();
    reporting::PageSource *pages = ppViewer1->pageSource();
    if (text.isEmpty() || !pages) return;
    if (m_finder.source() != pages) {
        m_finder.reset(pages);
        m_found.reset();
    }
    if (m_finder.text() != text) {
        m_finder.setText(text);
        m_found.reset();
    }
    // Paged away from the last one found: the search goes on from the page shown.
    const int shown = std::max(ppViewer1->absolutePageNo() - 1, 0);
    // After a hit on index 4 the viewer stands on page 5. If the user then pages to 7, shown is 6,
    // and the search starts there instead of after the old hit.
    if (m_found && m_found->page != shown) m_found.reset();
    framework::HourglassGuard hourglass;
    m_found = m_finder.find(m_found, shown, forward);
    if (!m_found) {
        ppViewer1->setHighlights(0, {}, -1);
        m_findNotice = QStringLiteral("Texto não encontrado");
        ppViewer1StatusChange(ppViewer1);
        framework::beep();
        return;
    }
    showFound();
    // Starts the count of all occurrences, or restarts its delay when the timer is already
    // running.
    m_counting.start();
}

// Needs a hit in m_found. The page is turned first, so the highlights and the scrolling apply to
// the page that holds the hit.
void TCF_Preview7::showFound()
{
    ppViewer1->gotoPage(m_found->page + 1);
    const QList<QRectF> rects = m_finder.rectsOn(m_found->page);
    ppViewer1->setHighlights(m_found->page + 1, rects, m_found->index);
    // Scrolls to the hit when its index has a rectangle; otherwise the page is shown without
    // scrolling.
    if (m_found->index < rects.size()) ppViewer1->ensureVisibleMm(rects[m_found->index]);
    updateFindNotice();
}

void TCF_Preview7::countOccurrences()
{
    // A tick can still arrive after the hit was dropped, by typing or by a failed search; it then
    // ends the counting, because the timer is not started again.
    if (!m_found) return;
    const bool done = m_finder.countMore(15);
    updateFindNotice();
    // The timer is single-shot, so each unfinished slice has to start it for the next one.
    if (!done) m_counting.start();
}

void TCF_Preview7::updateFindNotice()
{
    if (!m_found) return;
    const int ordinal = m_finder.ordinal(*m_found);
    const int total = m_finder.total();
    const auto number = [](int n) { return data::formatFixed(n, 0, true); };
    // Until both the hit's ordinal and the total are above 0, the page stands in for them: a hit
    // on index 4 reads "ocorrência na página 5", and later, for example, "ocorrência 3 de 12".
    m_findNotice = ordinal > 0 && total > 0
                       ? QStringLiteral("ocorrência %1 de %2").arg(number(ordinal), number(total))
                       : QStringLiteral("ocorrência na página %1 (contando as demais...)").arg(number(m_found->page + 1));
    ppViewer1StatusChange(ppViewer1);
}

// Hides the field but keeps its text, the hit and the highlights, so F3 goes on with the same
// search while the field is closed.
void TCF_Preview7::closeFind()
{
    PanelLocalizar->hide();
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::forgetFound()
{
    m_counting.stop();
    // Clearing the source matters even when the same report has produced its pages again: its
    // address is unchanged, so the comparison in findText would otherwise keep the old results.
    m_finder.reset(nullptr);
    m_found.reset();
    ppViewer1->setHighlights(0, {}, -1);
    if (m_findNotice.isEmpty()) return;
    m_findNotice.clear();
    ppViewer1StatusChange(ppViewer1);
}

void TCF_Preview7::B_SairClick(QObject *)
{
    // Closing the window ends the exec() loop, and Execute or ExecuteArchive returns to its
    // caller.
    close();
}

void TCF_Preview7::Imprime1Click(QObject *)
{
    B_Imprime->Click();
}

void TCF_Preview7::Irparapgina1Click(QObject *)
{
    // The number is typed in the box itself, without a separate dialog; Enter or leaving the box
    // then goes to that page.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Zoom1Click(QObject *)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Sair1Click(QObject *)
{
    B_Sair->Click();
}

void TCF_Preview7::SpeedButton1Click(QObject *)
{
    ppViewer1->print();
}

void TCF_Preview7::SpeedButton2Click(QObject *)
{
    close();
}
