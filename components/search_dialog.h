#pragma once
// SearchDialog: what the lookup dialog and the global search dialog share.
// Components layer. The toolbar buttons OK, Cancela, Localizar and Tabela, the
// search band (field chooser, operator chooser, search text and the three case
// options), the two context menus with their shortcuts and the handlers that
// only pass a click on. Each dialog lays these out and adds its grid, its data
// components and its own search.
//
// Keys: Enter in the search text is the shortcut of Localizar1 (the search,
// then the focus goes to the grid); it is taken before the box's own key-down
// handler sees it. Enter anywhere else is OK1, Esc is Cancela1, F3 is
// Pesquisar1 while that is enabled.

#include "components/search_statement.h"
#include "data/field_types.h"
#include "data/query.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class TSpeedButton;

namespace components {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    enum pgStyle { pgSingle, pgWordSearch };

    explicit SearchDialog(QWidget *AOwner = nullptr);
    ~SearchDialog() override;

    TSpeedButton *B_OK;
    TSpeedButton *B_Cancela;
    TSpeedButton *B_Localiza;
    TSpeedButton *B_Tabela;
    QFrame *Panel1;                 // the search band
    QComboBox *ComboBox1;           // field chooser
    QComboBox *ComboBox2;           // operator chooser
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    QButtonGroup *GrupoCaixa;       // the three case options
    // The search band's quiet line: why the text typed finds nothing.
    QLabel *LabelAviso;
    QMenu *PopupMenu1;              // the window's context menu
    QAction *Pesquisar1;
    QAction *N1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;              // the search text's context menu
    QAction *Localizar1;

    // 1 for the word-search style, 0 for the single style; read by FormShow.
    int Tag = 0;

    // The grid of the rows; the focus goes there after a search from Enter.
    virtual QWidget *grid() const = 0;

    // The comparison part of a database search condition (the rules are in
    // search_statement.h): the pattern or value is not written into the text
    // but kept for the bind marker searchParamName(), which the search binds.
    virtual QString Predicado(const QString &operador, const QString &valor);
    // Name of the search value's bind marker: one the statement does not use.
    QString searchParamName() const { return m_searchParam; }

public slots:
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    virtual void B_LocalizaClick(QObject *Sender) = 0;
    void Pesquisar1Click(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    // Enables B_Localiza exactly when there is text to look for.
    virtual void Word_SearchChange(QObject *Sender);
    // Key is a Qt::Key, as EditEvents::KeyEvent passes it.
    virtual void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // Focus on the search text (all of it selected) in the word-search style,
    // else on the grid.
    virtual void FormShow(QObject *Sender);

protected:
    // Shows or hides the search band, B_Localiza and Pesquisar1 for `style` and sets Tag.
    void applyStyle(pgStyle style);
    // Fills the field chooser with `entries`, selects entry DefaultField - 1,
    // then deletes the last "ROWID" entry (so selecting came first), and
    // selects operator DefaultOperator - 1.
    void fillChoosers(const QStringList &entries, int DefaultField, int DefaultOperator);
    // Why the search text cannot be a value of the chosen field, whose values
    // are of type `type`, in the user's words naming the field by its caption;
    // empty when it can be one.
    QString searchTextProblem(data::FieldType type) const;
    // Whether the database search compares the column's values as they are
    // (the text as typed, an operator other than the like ones): only then
    // must the text be a value of the column's type.
    bool comparesValues() const;
    // Shows `text` on the quiet line; an empty text clears it.
    void setNotice(const QString &text);
    // The case option chosen.
    components::TextCase textCase() const;
    // Picks the search value's marker name for the statement `sql`.
    void chooseSearchParam(const QString &sql);
    // Writes the condition of a database search into `lines`: "WHERE", the
    // chosen column (of type `columnType`) as the case option wants it and
    // Predicado of the chosen operator and the search text. Returns the value
    // to bind to searchParamName().
    QVariant writeSearchCondition(QStringList &lines, data::FieldType columnType);
    // Binds `value` to the search marker of `query`, whose statement holds the condition.
    void bindSearchValue(data::Query &query, const QVariant &value) const;

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runAction(QAction *action);
    QString m_searchParam;
    QString m_searchValue;
};

} // namespace components
