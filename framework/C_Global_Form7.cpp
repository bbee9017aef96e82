#include "C_Global_Form7.h"

#include "framework/DBGrid.h"
#include "framework/key_chars.h"
#include "framework/ui_services.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kBandHeight = 37;
constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;

void paintWhite(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The band lays out its three children the way they are anchored: the white
// strip at the top, the toolbar under it, the bevel along the bottom edge.
class BandPanel : public QFrame {
public:
    using QFrame::QFrame;
    QWidget *top = nullptr;
    QWidget *toolBar = nullptr;
    QWidget *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        top->setGeometry(0, 0, width(), kTopStripHeight);
        toolBar->setGeometry(0, kTopStripHeight, width(), kToolBarHeight);
        bevel->setGeometry(0, height() - kBevelHeight, width(), kBevelHeight);
    }
};

data::DataSet &checked(data::DataSet *ds)
{
    if (!ds) throw std::invalid_argument("Conjunto de dados não informado");
    return *ds;
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CF_Global_Form7"));
    // Window settings that every descendant inherits (and may override).
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(11);  // 8 pt at 96 dpi
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto *band = new BandPanel(this);
    Panel_ToolBar = band;
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(kBandHeight);
    paintWhite(Panel_ToolBar);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(Panel_TopToolBar);

    ToolBar1 = new QFrame(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(ToolBar1);
    auto *row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    band->top = Panel_TopToolBar;
    band->toolBar = ToolBar1;
    band->bevel = Bevel_Panel;

    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedSize(4, 26);
    row->addWidget(Template_Separator1);

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(0, 2, 1, 26);
    paintWhite(Panel_Separator_1);

    Panel_Client = new QWidget(this);
    Panel_Client->setObjectName(QStringLiteral("Panel_Client"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel_Client, 1);

    setClientSize(615, 335);

    // Key preview: the form sees key presses before the focused control does.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

void TCF_Global_Form7::setClientSize(int width, int height) { setFixedSize(width, height); }

void TCF_Global_Form7::afterConstruction()
{
    if (m_created) return;
    m_created = true;
    if (OnCreate) OnCreate(this);
}

void TCF_Global_Form7::showEvent(QShowEvent *e)
{
    // A form created without createForm() still gets its creation event
    // before the user can touch it.
    if (!m_created) framework::runHandler([this] { afterConstruction(); });
    if (!m_placed) {
        m_placed = true;
        if (QScreen *s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent *e)
{
    // Enter and Escape are no dialog commands here: a house-style window has
    // no default or cancel button.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    // A key press travels from the focused control up to its parents; the
    // preview runs once, at its first receiver.
    QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (w != first || w->window() != this) return false;
    const QChar typed = framework::typedChar(static_cast<QKeyEvent *>(event));
    if (typed.isNull()) return false;
    QChar key = typed;
    bool failed = true;
    framework::runHandler([&] {
        FormKeyPress(this, key);
        failed = false;
    });
    // A key whose handler failed goes no further, like one set to 0.
    return failed || key.isNull();
}

void TCF_Global_Form7::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != framework::kCharEnter) return;
    if (auto *grid = qobject_cast<TDBGrid *>(focusWidget())) {
        // The grid moves on to the next column and still gets the Enter.
        if (grid->SelectedIndex() < grid->columnCount() - 1) grid->setSelectedIndex(grid->SelectedIndex() + 1);
        else grid->setSelectedIndex(0);
        return;
    }
    Key = QChar();
    focusNextPrevChild(true);
}

void TCF_Global_Form7::SetFlagField(data::DataSet *DataSet, const QStringList &Field, data::ProviderFlags Flags)
{
    data::DataSet &ds = checked(DataSet);
    for (const QString &name : Field) {
        data::Field *f = ds.fieldByName(name);
        f->setProviderFlags(Flags);
        f->setRequired(false);
    }
}

void TCF_Global_Form7::SetFlagKey(data::DataSet *DataSet, const QStringList &Keys)
{
    data::DataSet &ds = checked(DataSet);
    for (int i = 0; i < ds.fieldCount(); ++i) {
        data::Field *f = ds.field(i);
        if (Keys.contains(f->fieldName(), Qt::CaseSensitive))
            f->setProviderFlags(data::ProviderFlags(data::pfInUpdate) | data::pfInWhere | data::pfInKey);
        else
            f->setProviderFlags(f->providerFlags() & ~data::ProviderFlags(data::pfInWhere));
    }
}
