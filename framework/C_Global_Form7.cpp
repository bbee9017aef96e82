#include "C_Global_Form7.h"

#include "data/error.h"
#include "framework/DBGrid.h"
#include "framework/house_style.h"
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

data::DataSet &checked(data::DataSet *ds)
{
    if (!ds) throw data::Error(QStringLiteral("Conjunto de dados não informado"));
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

    const framework::WhiteBand band = framework::createWhiteBand(
        this, QStringLiteral("Panel_ToolBar"), QStringLiteral("Panel_TopToolBar"), QStringLiteral("ToolBar1"),
        QStringLiteral("Bevel_Panel"));
    Panel_ToolBar = band.panel;
    Panel_TopToolBar = band.topStrip;
    ToolBar1 = band.toolBar;
    Bevel_Panel = band.bevel;
    QHBoxLayout *row = band.row;

    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedSize(4, 26);
    row->addWidget(Template_Separator1);

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(0, 2, 1, 26);
    framework::paintWhite(Panel_Separator_1);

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
