/*
 * Checks a form base class against live widgets: its fixed frame, its handling of Enter, and two
 * helpers that set provider flags on the fields of a data set. The key tests build a Fixture,
 * which fills the form's client panel, binds the grid to a small open data set and waits for the
 * window to become active, because keyboard focus needs an active window. They send keys to a
 * widget and then look at focus, text and signals. The flag tests show no window; they prepare a
 * data set with flagsDataSet, call the helper and compare the fields.
 */
#include "framework/C_Global_Form7.h"

#include "data/db_error.h"
#include "data/format_settings.h"
#include "framework/DBGrid.h"
#include "framework/NumEdit.h"
#include "framework/ui_services.h"

#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using data::ProviderFlags;

namespace {

// A form with three edits and a grid over a data set of three columns.
struct Fixture {
    std::unique_ptr<TCF_Global_Form7> form{framework::createForm<TCF_Global_Form7>()};
    QLineEdit *edit1;
    TNumEdit *num;
    QLineEdit *edit2;
    TDBGrid *grid;
    data::DataSet ds;
    data::DataSource source;

    Fixture()
    {
        // The children are created in the order edit1, num, edit2, grid. Qt's default tab order
        // follows creation, so Enter walks the edits in that order unless a test changes it.
        auto *layout = new QVBoxLayout(form->Panel_Client);
        edit1 = new QLineEdit(form->Panel_Client);
        edit1->setObjectName(QStringLiteral("edit1"));
        num = new TNumEdit(form->Panel_Client);
        num->setObjectName(QStringLiteral("NumEdit1"));
        edit2 = new QLineEdit(form->Panel_Client);
        edit2->setObjectName(QStringLiteral("edit2"));
        grid = new TDBGrid(form->Panel_Client);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        for (QWidget *w : {static_cast<QWidget *>(edit1), static_cast<QWidget *>(num), static_cast<QWidget *>(edit2),
                           static_cast<QWidget *>(grid)})
            layout->addWidget(w);

        ds.setFieldDefs({{QStringLiteral("A"), data::ftInteger}, {QStringLiteral("B"), data::ftString, 10},
                         {QStringLiteral("C"), data::ftString, 10}});
        ds.appendRow({1, QStringLiteral("x"), QStringLiteral("y")});
        ds.appendRow({2, QStringLiteral("z"), QStringLiteral("w")});
        ds.open();
        source.setDataSet(&ds);
        grid->setDataSource(&source);

        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
};

// Gives the caller's data set three required integer fields and returns the same pointer, so the
// call can stand as an argument. A and B keep their default flags, pfInUpdate with pfInWhere,
// while C also has pfHidden; that lets a test tell a kept flag from a replaced one.
data::DataSet *flagsDataSet(data::DataSet &ds)
{
    ds.setFieldDefs({{QStringLiteral("A"), data::ftInteger}, {QStringLiteral("B"), data::ftInteger},
                     {QStringLiteral("C"), data::ftInteger}});
    ds.open();
    for (int i = 0; i < 3; ++i) ds.field(i)->setRequired(true);
    ds.field(2)->setProviderFlags(ProviderFlags(data::pfInUpdate) | data::pfInWhere | data::pfHidden);
    return &ds;
}

// A descendant whose key preview swallows the letter x.
class NoXForm : public TCF_Global_Form7 {
public:
    // Clearing Key to a null character drops the key. The other keys go to the inherited handler,
    // where the Enter rule lives; without that call Enter would no longer move the focus.
    void FormKeyPress(QObject *Sender, QChar &Key) override
    {
        if (Key == u'x') Key = QChar();
        else TCF_Global_Form7::FormKeyPress(Sender, Key);
    }
};

} // namespace

// Lets ProviderFlags travel through QtTest's data columns, which store their cells as meta types.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ProviderFlags)

class tst_C_Global_Form7 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void frameAndWindowSettings();
    void enterMovesToNextControlAndIsSwallowed();
    void enterFollowsTabOrder();
    void otherKeysReachTheControl();
    void enterInGridMovesColumnAndWraps();
    void descendantPreviewSeesKeysFirst();
    void escapeDoesNotCloseTheWindow();
    void setFlagKey_data();
    void setFlagKey();
    void setFlagField();
    void setFlagFieldUnknownNameStopsThere();
};

void tst_C_Global_Form7::frameAndWindowSettings()
{
    Fixture f;
    TCF_Global_Form7 &form = *f.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    QCOMPARE(form.size(), QSize(615, 335));
    QCOMPARE(form.minimumSize(), form.maximumSize());  // not resizable
    for (const char *name : {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Bevel_Panel", "Template_Separator1",
                             "Panel_Separator_1"})
        QVERIFY2(form.findChild<QWidget *>(QString::fromLatin1(name)), name);
    // The heights depend on each other: the tool bar starts at 5, where the top strip ends, and
    // the bevel starts at 34 with height 3, ending at the panel's 37.
    QCOMPARE(form.Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
    QCOMPARE(form.Panel_TopToolBar->geometry(), QRect(0, 0, 615, 5));
    QCOMPARE(form.ToolBar1->geometry(), QRect(0, 5, 615, 30));
    QCOMPARE(form.Bevel_Panel->geometry(), QRect(0, 34, 615, 3));
    QCOMPARE(form.Template_Separator1->width(), 4);
    QCOMPARE(form.Template_Separator1->parentWidget(), form.ToolBar1);
    QCOMPARE(form.Panel_Separator_1->size(), QSize(1, 26));
    QCOMPARE(form.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form.ToolBar1->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(form.Panel_Client->geometry().top() >= 37);
    QCOMPARE(form.font().pixelSize(), 11);
}

void tst_C_Global_Form7::enterMovesToNextControlAndIsSwallowed()
{
    Fixture f;
    // QLineEdit emits returnPressed when Enter reaches it, so a count of zero shows that the form
    // took the key before the edit did.
    QSignalSpy returned(f.edit1, &QLineEdit::returnPressed);
    f.edit1->setFocus();
    QTest::keyClick(f.edit1, Qt::Key_Return);
    QVERIFY(f.num->hasFocus());
    QCOMPARE(returned.count(), 0);

    // The numeric box would beep at an Enter; it never sees it.
    const int beeps = framework::beepCount();
    QTest::keyClick(f.num, Qt::Key_Enter);  // the keypad's Enter too
    QVERIFY(f.edit2->hasFocus());
    QCOMPARE(framework::beepCount(), beeps);
}

void tst_C_Global_Form7::enterFollowsTabOrder()
{
    Fixture f;
    // The tab chain becomes edit1, edit2, num, unlike the creation order, so landing on edit2
    // shows that the form asks the tab order and not the order of children.
    QWidget::setTabOrder(f.edit1, f.edit2);
    QWidget::setTabOrder(f.edit2, f.num);
    f.edit1->setFocus();
    QTest::keyClick(f.edit1, Qt::Key_Return);
    QVERIFY(f.edit2->hasFocus());
    QTest::keyClick(f.edit2, Qt::Key_Return);
    QVERIFY(f.num->hasFocus());
}

void tst_C_Global_Form7::otherKeysReachTheControl()
{
    Fixture f;
    f.edit1->setFocus();
    QTest::keyClicks(f.edit1, QStringLiteral("a b,1"));
    QTest::keyClick(f.edit1, Qt::Key_Backspace);
    QCOMPARE(f.edit1->text(), QStringLiteral("a b,"));
    QVERIFY(f.edit1->hasFocus());
}

void tst_C_Global_Form7::enterInGridMovesColumnAndWraps()
{
    Fixture f;
    QCOMPARE(f.grid->columnCount(), 3);
    // From column 0, four Enters give 1, 2, then 0 again after the last column, then 1. The focus
    // must stay in the grid, unlike in an edit.
    f.grid->setFocus();
    f.grid->setSelectedIndex(0);
    QSignalSpy activated(f.grid, &QAbstractItemView::activated);
    QList<int> columns;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(f.grid, Qt::Key_Return);
        QVERIFY(f.grid->hasFocus());
        columns << f.grid->SelectedIndex();
    }
    QCOMPARE(columns, (QList<int>{1, 2, 0, 1}));
    // The grid still got every Enter (and saw the moved column).
    QCOMPARE(activated.count(), 4);
    // The last signal carries column 1, the column after the move, so the form moves the column
    // first and the grid handles the same Enter afterwards.
    QCOMPARE(activated.last().at(0).toModelIndex().column(), 1);
}

void tst_C_Global_Form7::descendantPreviewSeesKeysFirst()
{
    std::unique_ptr<NoXForm> form{framework::createForm<NoXForm>()};
    auto *edit = new QLineEdit(form->Panel_Client);
    edit->setObjectName(QStringLiteral("edit"));
    auto *next = new QLineEdit(form->Panel_Client);
    next->setObjectName(QStringLiteral("next"));
    next->move(0, 40);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("axb"));
    QCOMPARE(edit->text(), QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);  // the inherited Enter rule still applies
    QVERIFY(next->hasFocus());
}

void tst_C_Global_Form7::escapeDoesNotCloseTheWindow()
{
    Fixture f;
    f.edit1->setFocus();
    // Escape closes a plain QDialog by default; this form must stay visible.
    QTest::keyClick(f.edit1, Qt::Key_Escape);
    QVERIFY(f.form->isVisible());
}

void tst_C_Global_Form7::setFlagKey_data()
{
    // A key field ends with exactly update, where and key. A field that is no key loses pfInWhere
    // and keeps the rest, so C goes from update, where and hidden to update and hidden.
    const ProviderFlags all = ProviderFlags(data::pfInUpdate) | data::pfInWhere | data::pfInKey;
    const ProviderFlags plain = ProviderFlags(data::pfInUpdate);  // the default less pfInWhere
    const ProviderFlags cHidden = ProviderFlags(data::pfInUpdate) | data::pfHidden;
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<ProviderFlags>("a");
    QTest::addColumn<ProviderFlags>("b");
    QTest::addColumn<ProviderFlags>("c");
    QTest::newRow("keys A and B") << QStringList{"A", "B"} << all << all << cHidden;
    QTest::newRow("order of keys does not matter") << QStringList{"B", "A"} << all << all << cHidden;
    QTest::newRow("no keys") << QStringList{} << plain << plain << cHidden;
    QTest::newRow("case-sensitive") << QStringList{"a"} << plain << plain << cHidden;
    // A name that matches no field is passed over without an error, whereas SetFlagField throws.
    QTest::newRow("unknown key marks nothing") << QStringList{"Z"} << plain << plain << cHidden;
    // As a key, C has its flags replaced and not extended, so pfHidden disappears.
    QTest::newRow("key clears hidden") << QStringList{"C"} << plain << plain << all;
}

void tst_C_Global_Form7::setFlagKey()
{
    QFETCH(QStringList, keys);
    QFETCH(ProviderFlags, a);
    QFETCH(ProviderFlags, b);
    QFETCH(ProviderFlags, c);
    data::DataSet ds;
    TCF_Global_Form7 form;
    form.SetFlagKey(flagsDataSet(ds), keys);
    QCOMPARE(ds.field(0)->providerFlags(), a);
    QCOMPARE(ds.field(1)->providerFlags(), b);
    QCOMPARE(ds.field(2)->providerFlags(), c);
    for (int i = 0; i < 3; ++i) QVERIFY(ds.field(i)->required());  // Required is not touched
}

void tst_C_Global_Form7::setFlagField()
{
    data::DataSet ds;
    TCF_Global_Form7 form;
    // On the named fields the given flags replace the old ones and the required mark is cleared; B
    // keeps both. The lower-case c still finds field C, while SetFlagKey matches case exactly.
    form.SetFlagField(flagsDataSet(ds), {QStringLiteral("c"), QStringLiteral("A")}, ProviderFlags(data::pfHidden));
    QCOMPARE(ds.field(0)->providerFlags(), ProviderFlags(data::pfHidden));
    QVERIFY(!ds.field(0)->required());
    QCOMPARE(ds.field(1)->providerFlags(), ProviderFlags(data::pfInUpdate) | data::pfInWhere);
    QVERIFY(ds.field(1)->required());
    QCOMPARE(ds.field(2)->providerFlags(), ProviderFlags(data::pfHidden));  // found as fieldByName finds it
    QVERIFY(!ds.field(2)->required());
}

void tst_C_Global_Form7::setFlagFieldUnknownNameStopsThere()
{
    data::DataSet ds;
    TCF_Global_Form7 form;
    flagsDataSet(ds);
    // Names are handled one at a time in list order with no rollback: A is already changed when X
    // throws, and B, which comes after it, is not reached.
    QVERIFY_THROWS_EXCEPTION(data::DbError,
                             form.SetFlagField(&ds, {QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("B")},
                                               ProviderFlags()));
    QCOMPARE(ds.field(0)->providerFlags(), ProviderFlags());
    QVERIFY(!ds.field(0)->required());
    QCOMPARE(ds.field(1)->providerFlags(), ProviderFlags(data::pfInUpdate) | data::pfInWhere);
    QVERIFY(ds.field(1)->required());
}

QTEST_MAIN(tst_C_Global_Form7)
#include "tst_C_Global_Form7.moc"
