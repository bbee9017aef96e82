/*
 * Drives a report dialog base class through a small descendant, ReportForm, that logs what reaches
 * it. Mouse clicks, Alt keys and menu items end in a button click, which runs the bound handler
 * with that button as sender while botaoClicado() is true. The flag drops further clicks during
 * the run and is reset when the handler ends or throws. Most tests start from shownForm, which
 * hands back an active dialog or null, and some set ReportForm's during hook to act in the middle
 * of a run.
 */
#include "framework/C_Print_Form7.h"

#include "data/db_error.h"
#include "data/format_settings.h"
#include "framework/NumEdit.h"
#include "framework/ui_services.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A report dialog as the asset list dialog builds one: one handler for both
// action buttons, deciding by the sender; an edit box with a code.
class ReportForm : public TCF_Print_Form7 {
    Q_OBJECT
public:
    ReportForm()
    {
        setObjectName(QStringLiteral("F_Report"));
        // Only the print button is bound here; B_Visualiza reaches the same slot without a binding
        // of its own in this class. The slot is given by name, so renaming it means changing this
        // string as well.
        B_Imprime->setOnClick({this, "B_VisualizaClick"});
        NumEdit1 = new TNumEdit(Panel_Client);
        NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
        NumEdit1->setDecimals(0);
        NumEdit1->setGeometry(10, 10, 100, 22);
        Edit1 = new QLineEdit(Panel_Client);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setGeometry(10, 40, 100, 22);
        connect(NumEdit1, &TNumEdit::exited, this, [this] { log << QStringLiteral("exit"); });
    }

    TNumEdit *NumEdit1;
    QLineEdit *Edit1;
    QStringList log;
    QList<QObject *> senders;
    QList<bool> flagDuringRun;
    std::function<void()> during;

public slots:
    // Logs the value, the sender and the flag before calling during, so a run that then throws or
    // starts nested clicks is still counted.
    void B_VisualizaClick(QObject *Sender)
    {
        log << QStringLiteral("run %1").arg(NumEdit1->Value());
        senders << Sender;
        flagDuringRun << botaoClicado();
        if (during) during();
    }
};

// A descendant that binds no handler of its own and clears the print binding.
class BareForm : public TCF_Print_Form7 {
public:
    BareForm() { B_Imprime->setOnClick({}); }
};

// Returns null instead of using QVERIFY, whose plain return does not fit a function with a result;
// the callers check the pointer before using the form.
std::unique_ptr<ReportForm> shownForm()
{
    std::unique_ptr<ReportForm> form{framework::createForm<ReportForm>()};
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

} // namespace

class tst_C_Print_Form7 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void layoutAndSettings();
    void popupMenuBuiltButAttachedToNothing();
    void oneHandlerServesBothButtons_data();
    void oneHandlerServesBothButtons();
    void secondClickDuringRunIsDropped();
    void errorResetsFlagAndReachesErrorDisplay();
    void exitProcessingRunsBeforeAction();
    void menuShortcutsDoNothing();
    void closeButtonAndMenuItem();
    void formWithoutHandlersDoesNothing();
    void guardInPlaceWithoutTwoPhaseCreation();
};

void tst_C_Print_Form7::layoutAndSettings()
{
    auto form = shownForm();
    QVERIFY(form);
    QCOMPARE(form->size(), QSize(481, 199));
    QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(form->windowFlags() & Qt::WindowSystemMenuHint);

    struct Expect {
        TSpeedButton *button;
        const char *caption;
        const char *hint;
    };
    for (const Expect &e : {Expect{form->B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo"},
                            Expect{form->B_Imprime, "&Imprime", "Imprimir o relatório"},
                            Expect{form->B_Sair, "&Sair", "Fechar a janela"}}) {
        QCOMPARE(e.button->text(), QString::fromUtf8(e.caption));
        QCOMPARE(e.button->toolTip(), QString::fromUtf8(e.hint));
        QCOMPARE(e.button->size(), QSize(65, 26));
        QVERIFY(e.button->autoRaise());
        QCOMPARE(e.button->focusPolicy(), Qt::NoFocus);
        QVERIFY(e.button->font().bold());
        QCOMPARE(e.button->parentWidget(), form->ToolBar1);
    }
    // Left to right: separator, Visualiza, Imprime, separator, Sair.
    const QList<QWidget *> order{form->Template_Separator1, form->B_Visualiza, form->B_Imprime,
                                 form->Template_Separator2, form->B_Sair};
    // right() of a QRect is the last column inside it, so direct neighbours pass: a widget of
    // width 4 at x 0 ends at 3 and the next may start at 4. An overlap or a changed order fails.
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(order[i - 1]->geometry().right() < order[i]->geometry().left(), qPrintable(order[i]->objectName()));
    QCOMPARE(form->Template_Separator2->width(), 8);
    QVERIFY(form->PrintDialog1->testOption(QAbstractPrintDialog::PrintPageRange));
    QCOMPARE(form->PrintDialog1->objectName(), QStringLiteral("PrintDialog1"));
}

void tst_C_Print_Form7::popupMenuBuiltButAttachedToNothing()
{
    auto form = shownForm();
    QVERIFY(form);
    const QList<QAction *> items = form->Print_PopupMenu->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], form->Visualiza1);
    QCOMPARE(items[1], form->Imprime1);
    QCOMPARE(items[2], form->N2);
    QCOMPARE(items[3], form->Sair1);
    QCOMPARE(form->Visualiza1->text(), QStringLiteral("&Visualiza"));
    QCOMPARE(form->Visualiza1->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    QCOMPARE(form->Imprime1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(form->Sair1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
    QVERIFY(form->N2->isSeparator());
    // Each action belongs to the popup menu alone. Since no other widget carries it, its shortcut
    // has nothing to fire through.
    for (QAction *a : items)
        QCOMPARE(a->associatedObjects(), QList<QObject *>{form->Print_PopupMenu});
    for (QWidget *w : form->findChildren<QWidget *>())
        QCOMPARE(w->contextMenuPolicy() == Qt::CustomContextMenu, false);
}

void tst_C_Print_Form7::oneHandlerServesBothButtons_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("print");
    QTest::newRow("mouse on Visualiza") << "mouse" << false;
    QTest::newRow("mouse on Imprime") << "mouse" << true;
    QTest::newRow("Alt+V") << "alt" << false;
    QTest::newRow("Alt+I") << "alt" << true;
    QTest::newRow("menu item Visualiza") << "menu" << false;
    QTest::newRow("menu item Imprime") << "menu" << true;
}

void tst_C_Print_Form7::oneHandlerServesBothButtons()
{
    QFETCH(QString, how);
    QFETCH(bool, print);
    auto form = shownForm();
    QVERIFY(form);
    TSpeedButton *button = print ? form->B_Imprime : form->B_Visualiza;
    form->Edit1->setFocus();
    if (how == u"mouse") QTest::mouseClick(button, Qt::LeftButton);
    else if (how == u"alt") QTest::keyClick(form->Edit1, print ? Qt::Key_I : Qt::Key_V, Qt::AltModifier);
    else (print ? form->Imprime1 : form->Visualiza1)->trigger();
    // The menu items too must report the button as sender, not the action, so a handler that
    // decides by sender works the same for each way in. Exactly one run is expected.
    QCOMPARE(form->senders, QList<QObject *>{button});
    QCOMPARE(form->flagDuringRun, QList<bool>{true});
    QVERIFY(!form->botaoClicado());
}

void tst_C_Print_Form7::secondClickDuringRunIsDropped()
{
    auto form = shownForm();
    QVERIFY(form);
    framework::MessageRecorder messages;
    int nested = 0;
    form->during = [&] {
        // Lets only the first run send the clicks. Were a nested run to get through, it would
        // return here, so the test would fail on the sender list and not recurse without end.
        if (nested++) return;
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QTest::keyClick(form.get(), Qt::Key_I, Qt::AltModifier);
        form->Imprime1->trigger();
        QVERIFY(form->botaoClicado());  // the running action is not disturbed
    };
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    // Four attempts during the run, two by mouse, one by key and one by menu, leave no trace and
    // no message: they are dropped, not queued for later.
    QCOMPARE(form->senders, QList<QObject *>{form->B_Imprime});
    QVERIFY(messages.messages().empty());
    QVERIFY(!form->botaoClicado());
    // After the action ends, the next click runs normally.
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    QCOMPARE(form->senders, (QList<QObject *>{form->B_Imprime, form->B_Visualiza}));
}

void tst_C_Print_Form7::errorResetsFlagAndReachesErrorDisplay()
{
    auto form = shownForm();
    QVERIFY(form);
    framework::MessageRecorder messages;
    form->during = [] { throw data::DbError(QStringLiteral("ORA-00942: a tabela ou view não existe")); };
    // On the click path the exception is turned into one error message and does not reach the
    // test; the form stays open and usable.
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("ORA-00942: a tabela ou view não existe")});
    QCOMPARE(messages.messages()[0].icon, framework::MessageIcon::Error);
    QVERIFY(!form->botaoClicado());
    QVERIFY(form->isVisible());
    // Called directly, the error reaches the caller, after the flag is reset.
    QVERIFY_THROWS_EXCEPTION(data::DbError, form->B_Imprime->Click());
    QVERIFY(!form->botaoClicado());
    form->during = nullptr;
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    // Three runs are logged: the two that threw, since the slot notes its sender first, and the
    // last one, which shows that the flag no longer blocks clicks.
    QCOMPARE(form->senders.size(), 3);
    QCOMPARE(form->senders.last(), form->B_Imprime);
}

void tst_C_Print_Form7::exitProcessingRunsBeforeAction()
{
    auto form = shownForm();
    QVERIFY(form);
    form->NumEdit1->setFocus();
    QTest::keyClicks(form->NumEdit1, QStringLiteral("42"));
    // The buttons take no focus, so using one would not make the box lose it. The form has to take
    // the focus away first, which fires the exit handling; only then does the handler read 42.
    QTest::keyClick(form.get(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(form->log, (QStringList{QStringLiteral("exit"), QStringLiteral("run 42")}));
    QVERIFY(!form->NumEdit1->hasFocus());
}

// Sent with the focus in an edit, the shortcuts of the menu items must run no handler, close
// nothing and leave the text alone.
void tst_C_Print_Form7::menuShortcutsDoNothing()
{
    auto form = shownForm();
    QVERIFY(form);
    form->Edit1->setFocus();
    form->Edit1->setText(QStringLiteral("abc"));
    for (const QKeySequence &k : {QKeySequence(QStringLiteral("Ctrl+I")), QKeySequence(QStringLiteral("Ctrl+P")),
                                  QKeySequence(QStringLiteral("Ctrl+F4"))})
        QTest::keySequence(form->Edit1, k);
    QVERIFY(form->senders.isEmpty());
    QVERIFY(form->isVisible());
    QCOMPARE(form->Edit1->text(), QStringLiteral("abc"));
}

void tst_C_Print_Form7::closeButtonAndMenuItem()
{
    {
        auto form = shownForm();
        QVERIFY(form);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
        QVERIFY(!form->isVisible());
    }
    {
        auto form = shownForm();
        QVERIFY(form);
        int result = -1;
        // exec() blocks until the dialog ends, so the trigger is queued first and fires inside its
        // loop. Starting result at -1 makes sure that Rejected, which is 0, came from exec().
        QTimer::singleShot(0, form.get(), [&] { form->Sair1->trigger(); });
        result = form->exec();  // a modal dialog returns from its loop
        QCOMPARE(result, int(QDialog::Rejected));
    }
}

void tst_C_Print_Form7::formWithoutHandlersDoesNothing()
{
    // Stays empty only if clicking an unbound button, or one with the inherited handler, displays
    // no error.
    framework::MessageRecorder messages;
    std::unique_ptr<BareForm> form{framework::createForm<BareForm>()};
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->B_Imprime->click();
    form->B_Visualiza->click();  // the inherited placeholder
    QVERIFY(messages.messages().empty());
    QVERIFY(!form->botaoClicado());
}

void tst_C_Print_Form7::guardInPlaceWithoutTwoPhaseCreation()
{
    // Created with new and shown at once: the creation event still runs first.
    auto form = std::make_unique<ReportForm>();
    // The nested click is sent from the first run only, so the sender count is 1 when the guard
    // drops it and 2 when it does not.
    int nested = 0;
    form->during = [&] {
        if (!nested++) QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    QCOMPARE(form->senders.size(), 1);
}

QTEST_MAIN(tst_C_Print_Form7)
#include "tst_C_Print_Form7.moc"
