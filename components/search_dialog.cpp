/*
 * Builds the frame of the lookup dialog and turns its search fields into a condition with a bound
 * value. Buttons, menu entries and keys meet in the same click handlers: an action clicks its
 * button, and the button's handler does the work. For a search, chooseSearchParam has to fix the
 * parameter name first; writeSearchCondition then writes the WHERE text with that name and returns
 * the value, which bindSearchValue puts into the query. applyStyle decides whether the search
 * panel is there at all, and FormShow reads that choice to place the focus.
 */
#include "search_dialog.h"

#include "framework/SpeedButton.h"
#include "framework/house_style.h"
#include "framework/ui_services.h"
#include "data/field_types.h"
#include "data/format_settings.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

namespace components {

namespace {

TSpeedButton *toolButton(QWidget *parent, const QString &name, const QString &caption)
{
    TSpeedButton *b = framework::toolBarButton(parent, name, caption, QSize(70, 26));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QRadioButton *caseOption(QWidget *parent, const QString &name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    QFont f(QStringLiteral("Tahoma"));
    // The second family is the fallback for systems without the first.
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(10);
    f.setBold(true);
    r->setFont(f);
    QPalette pal = r->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    r->setPalette(pal);
    return r;
}

QAction *menuAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    return a;
}

// Qt reports the main Enter key and the one on the number pad as two different keys.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

SearchDialog::SearchDialog(QWidget *AOwner) : QDialog(AOwner)
{
    B_OK = toolButton(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = toolButton(this, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = toolButton(this, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // It starts disabled because the search text is empty; Word_SearchChange switches it with the
    // text.
    B_Localiza->setEnabled(false);
    B_Tabela = toolButton(this, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);
    // The handlers are named as text, so renaming one of these methods means changing the text
    // here as well.
    B_OK->setOnClick(framework::NotifyEvent(this, "B_OKClick"));
    B_Cancela->setOnClick(framework::NotifyEvent(this, "B_CancelaClick"));
    B_Localiza->setOnClick(framework::NotifyEvent(this, "B_LocalizaClick"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(components::operatorTexts());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = caseOption(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = caseOption(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = caseOption(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    // A group of their own, whatever panel the dialog puts them on.
    GrupoCaixa = new QButtonGroup(this);
    GrupoCaixa->setObjectName(QStringLiteral("GrupoCaixa"));
    for (QRadioButton *r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) GrupoCaixa->addButton(r);
    // A search therefore starts in upper case, and comparesValues stays false until the user picks
    // the identical option.
    RadioMaiuscula->setChecked(true);

    LabelAviso = new QLabel(Panel1);
    LabelAviso->setObjectName(QStringLiteral("LabelAviso"));
    framework::setTextColor(LabelAviso, QColor(128, 0, 0));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuAction(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = menuAction(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = menuAction(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuAction(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);

    // The shortcuts above are shown in the menus; the keys themselves are
    // dispatched by keyPressEvent and eventFilter, in the order the header says.
    const auto bind = [this](QAction *a, void (SearchDialog::*handler)(QObject *)) {
        // Each handler runs through runHandler and gets its own action as the sender.
        connect(a, &QAction::triggered, this,
                [this, a, handler] { framework::runHandler([&] { (this->*handler)(a); }); });
    };
    bind(Pesquisar1, &SearchDialog::Pesquisar1Click);
    bind(OK1, &SearchDialog::OK1Click);
    bind(Cancela1, &SearchDialog::Cancela1Click);
    bind(Localizar1, &SearchDialog::Localizar1Click);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(mapToGlobal(pos)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->exec(Word_Search->mapToGlobal(pos)); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { framework::runHandler([this] { Word_SearchChange(Word_Search); }); });
    // The filter sees the keys of the text field before the field does, which lets Enter start the
    // search there instead of closing the dialog.
    Word_Search->installEventFilter(this);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::applyStyle(pgStyle style)
{
    const bool words = style == pgWordSearch;
    B_Localiza->setVisible(words);
    Panel1->setVisible(words);
    // F3 goes through runAction, which skips a disabled action, so the key does nothing in a
    // dialog without word search.
    Pesquisar1->setEnabled(words);
    // FormShow reads Tag when the dialog opens, so the style has to be set before that for the
    // focus to follow it.
    Tag = words ? 1 : 0;
}

void SearchDialog::fillChoosers(const QStringList &entries, int DefaultField, int DefaultOperator)
{
    ComboBox1->clear();
    ComboBox1->addItems(entries);
    int rowid = -1;
    // The name is matched in any case, and the entry is only noted here. Removing it at once would
    // shift the later entries, while DefaultField counts them with ROWID included.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].toUpper() == u"ROWID") rowid = i;
    // DefaultField is counted from 1. With CODIGO, ROWID, NOME and DefaultField 3, index 2 selects
    // NOME; removing ROWID afterwards leaves NOME selected at index 1. A DefaultField of 0 or
    // beyond the list selects nothing.
    const int wanted = DefaultField - 1;
    ComboBox1->setCurrentIndex(wanted >= 0 && wanted < entries.size() ? wanted : -1);
    if (rowid >= 0) {
        const bool wasSelected = ComboBox1->currentIndex() == rowid;
        ComboBox1->removeItem(rowid);
        // A deleted selection leaves the chooser without one.
        if (wasSelected) ComboBox1->setCurrentIndex(-1);
    }
    // The operator is counted from 1 too: 3 selects index 2, and a number out of range leaves the
    // chooser empty.
    const int op = DefaultOperator - 1;
    ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
}

QString SearchDialog::searchTextProblem(data::FieldType type) const
{
    // An empty result means there is nothing to complain about, which includes a blank text. Only
    // numeric and date types are checked; any other type accepts every text. Neither the operator
    // nor the letter case is looked at here; comparesValues tells whether the search compares
    // values at all.
    const QString text = Word_Search->text().trimmed();
    if (text.isEmpty()) return {};
    const QString field = ComboBox1->currentText();
    if (data::isNumericType(type)) {
        bool ok = false;
        data::strToFloat(text, &ok);
        if (!ok) return QStringLiteral("\"%1\" não é um número: o campo \"%2\" aceita somente números.").arg(text, field);
    } else if (data::isDateType(type)) {
        if (!data::parseShortDate(text).isValid())
            return QStringLiteral("\"%1\" não é uma data: o campo \"%2\" aceita datas como 31/12/2024.").arg(text, field);
    }
    return {};
}

bool SearchDialog::comparesValues() const
{
    // The same test decides in writeSearchCondition whether the value is converted to the column's
    // type, so the two have to change together.
    return textCase() == components::TextCase::AsTyped && !components::isLikeOperator(ComboBox2->currentText());
}

void SearchDialog::setNotice(const QString &text)
{
    LabelAviso->setText(text);
}

components::TextCase SearchDialog::textCase() const
{
    if (RadioMaiuscula->isChecked()) return components::TextCase::Upper;
    if (RadioMinuscula->isChecked()) return components::TextCase::Lower;
    // This covers the identical option and also the case that no option is checked.
    return components::TextCase::AsTyped;
}

void SearchDialog::chooseSearchParam(const QString &sql)
{
    // The name is chosen against the statement so that the search value does not share a marker
    // with one the statement already has. It must be set before Predicado uses it.
    m_searchParam = components::unusedParamName(QStringLiteral("PESQUISA"), sql);
}

QString SearchDialog::Predicado(const QString &operador, const QString &valor)
{
    const components::BoundComparison c = components::boundComparison(operador, valor, m_searchParam);
    // The text goes back to the caller while the value is kept aside, so a call always overwrites
    // the value of the previous search.
    m_searchValue = c.value;
    return c.text;
}

QVariant SearchDialog::writeSearchCondition(QStringList &lines, data::FieldType columnType)
{
    const QString op = ComboBox2->currentText();
    const components::TextCase textCase = this->textCase();
    // The chosen case shapes both sides of the comparison: the expression for the column and the
    // text it is compared with.
    const components::SearchColumn column =
        components::searchColumn(ComboBox1->currentText(), Word_Search->text(), textCase);
    // The lines are changed in place. Predicado runs while this argument is built and sets
    // m_searchValue, which is why the returns below may read it only after this call.
    components::replaceCondition(lines,
                                 QStringLiteral("WHERE ") + column.expression + u' ' + Predicado(op, column.text));
    // A bare number column compared with an operator compares numbers.
    if (textCase == components::TextCase::AsTyped && !components::isLikeOperator(op))
        return components::comparisonValue(m_searchValue, columnType);
    // LIKE operators and the upper and lower case options compare texts, so the value stays as
    // Predicado left it.
    return m_searchValue;
}

void SearchDialog::bindSearchValue(data::Query &query, const QVariant &value) const
{
    // The query must already hold the statement with the search marker. The parameter is taken by
    // reference, so the new one replaces it inside the query and keeps its name.
    data::Param &search = query.paramByName(m_searchParam);
    search = data::Param(search.name());  // the type of the previous search's value goes
    search.setValue(value);
}

void SearchDialog::B_OKClick(QObject *) { done(QDialog::Accepted); }

void SearchDialog::B_CancelaClick(QObject *) { done(QDialog::Rejected); }

void SearchDialog::Pesquisar1Click(QObject *) { B_Localiza->Click(); }

void SearchDialog::OK1Click(QObject *) { B_OK->Click(); }

void SearchDialog::Cancela1Click(QObject *) { B_Cancela->Click(); }

void SearchDialog::Localizar1Click(QObject *)
{
    B_Localiza->Click();
    // With the focus on the grid, the next Enter is no longer caught by the text field's filter
    // and does not repeat the search.
    if (QWidget *g = grid()) g->setFocus(Qt::OtherFocusReason);
}

// Blanks count as text here, although searchTextProblem trims them.
void SearchDialog::Word_SearchChange(QObject *) { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

// The key arrives by reference: setting it to 0 makes eventFilter swallow the key press. This
// version lets every key through.
void SearchDialog::Word_SearchKeyDown(QObject *, int &, Qt::KeyboardModifiers) {}

void SearchDialog::FormShow(QObject *)
{
    // Tag is 1 in the word search style. Selecting the whole text lets the user type over an
    // earlier search.
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else if (QWidget *g = grid()) {
        g->setFocus(Qt::OtherFocusReason);
    }
}

void SearchDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; the focus must not jump then.
    if (!e->spontaneous()) framework::runHandler([this] { FormShow(this); });
}

void SearchDialog::runAction(QAction *action)
{
    if (action->isEnabled()) action->trigger();
}

void SearchDialog::keyPressEvent(QKeyEvent *e)
{
    // Enter and Escape are taken before QDialog sees them, because it would press its default
    // button or reject by itself and bypass the handlers of B_OK and B_Cancela.
    if (isEnter(e->key())) runAction(OK1);
    else if (e->key() == Qt::Key_Escape) runAction(Cancela1);
    else if (e->key() == Qt::Key_F3) runAction(Pesquisar1);
    else QDialog::keyPressEvent(e);
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (isEnter(e->key())) {
            runAction(Localizar1);
            // Returning true ends the key press here; passed on, it could reach keyPressEvent and
            // accept the dialog.
            return true;
        }
        int key = e->key();
        framework::runHandler([&] { Word_SearchKeyDown(Word_Search, key, e->modifiers()); });
        // Only 0 has an effect; any other change to the key is ignored. Escape and F3 pass through
        // the text field and reach keyPressEvent.
        return key == 0;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace components
