/*
 * Tests the OnKeyDown and OnExit handlers that EditEvents attaches to a control from outside, here
 * a TNumEdit next to a plain line edit. OnKeyDown sees a key before the control does and can
 * cancel it; OnExit runs after the control's own exit step, and only when the focus really moves
 * to another widget of the window. init() gives each test a new window with the number edit
 * focused, the state from which the exit tests start.
 */
#include "components/edit_events.h"

#include "data/format_settings.h"
#include "framework/NumEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using components::EditEvents;

class tst_edit_events : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void init();
    void cleanup() { delete m_window; }
    void keyDownRunsFirstAndMaySwallow();
    void exitAfterControlsOwnStep();
    void noExitWhenControlKeepsFocus();
    void noExitWhenAnotherWindowTakesFocus();
    void slotsAreOnePerControl();
    void noExitWhenFocusedControlIsDeleted();

private:
    QWidget *m_window = nullptr;
    TNumEdit *m_num = nullptr;
    QLineEdit *m_other = nullptr;
};

void tst_edit_events::init()
{
    m_window = new QWidget;
    auto *l = new QVBoxLayout(m_window);
    m_num = new TNumEdit(m_window);
    m_num->setDecimals(0);
    m_other = new QLineEdit(m_window);
    l->addWidget(m_num);
    l->addWidget(m_other);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_num->setFocus();
    QVERIFY(m_num->hasFocus());
}

void tst_edit_events::keyDownRunsFirstAndMaySwallow()
{
    QStringList seen;
    EditEvents::of(m_num)->OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        QCOMPARE(sender, m_num);
        // keyClick with a Shift modifier also presses Shift itself, which would add an extra entry
        // to seen.
        if (key == Qt::Key_Shift) return;  // the press of Shift itself
        seen << QStringLiteral("%1/%2/%3").arg(key).arg(int(shift)).arg(m_num->text());
        // The key is passed by reference, and setting it to 0 stops it before the control handles
        // it.
        if (key == Qt::Key_2) key = 0;
    };
    m_num->clear();
    QTest::keyClick(m_num, Qt::Key_1);
    QTest::keyClick(m_num, Qt::Key_2);
    QTest::keyClick(m_num, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(m_num->text(), QStringLiteral("1"));  // the 2 went no further
    // Each entry holds the text before its key took effect: empty for the 1, "1" for the 2, and
    // still "1" for Shift+F3 because the 2 was swallowed.
    QCOMPARE(seen, (QStringList{QStringLiteral("%1/0/").arg(Qt::Key_1), QStringLiteral("%1/0/1").arg(Qt::Key_2),
                                QStringLiteral("%1/%2/1").arg(Qt::Key_F3).arg(int(Qt::ShiftModifier))}));
}

void tst_edit_events::exitAfterControlsOwnStep()
{
    QStringList order;
    connect(m_num, &TNumEdit::exited, this, [&] { order << QStringLiteral("control"); });
    EditEvents::of(m_num)->OnExit = framework::NotifyEvent([&](QObject *sender) {
        QCOMPARE(sender, m_num);
        order << QStringLiteral("handler");
    });
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(order, (QStringList{QStringLiteral("control"), QStringLiteral("handler")}));
    QVERIFY(m_other->hasFocus());
}

void tst_edit_events::noExitWhenControlKeepsFocus()
{
    m_num->setMinValue(1);
    m_num->setMaxValue(10);
    // The handler does nothing, yet 11 lies outside 1 to 10, so the control takes the focus back
    // and OnExit must not run. With 5 the same move counts as one exit.
    m_num->setOnOutOfRange(framework::NotifyEvent([](QObject *) {}));
    m_num->setText(QStringLiteral("11"));
    int exits = 0;
    EditEvents::of(m_num)->OnExit = framework::NotifyEvent([&](QObject *) { ++exits; });
    m_other->setFocus(Qt::TabFocusReason);
    QVERIFY(m_num->hasFocus());
    QCOMPARE(exits, 0);
    m_num->setText(QStringLiteral("5"));
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(exits, 1);
}

void tst_edit_events::noExitWhenAnotherWindowTakesFocus()
{
    int exits = 0;
    EditEvents::of(m_num)->OnExit = framework::NotifyEvent([&](QObject *) { ++exits; });
    QWidget other;
    auto *box = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    box->setFocus();
    QCOMPARE(exits, 0);
    // Coming back restores the focus to the number edit, so the later move inside the window is
    // the first real exit.
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QVERIFY(m_num->hasFocus());
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(exits, 1);
}

void tst_edit_events::slotsAreOnePerControl()
{
    EditEvents *a = EditEvents::of(m_num);
    QCOMPARE(EditEvents::of(m_num), a);
    QVERIFY(EditEvents::of(m_other) != a);
}

void tst_edit_events::noExitWhenFocusedControlIsDeleted()
{
    int exits = 0;
    EditEvents::of(m_num)->OnExit = framework::NotifyEvent([&](QObject *) { ++exits; });
    QVERIFY(m_num->hasFocus());
    delete m_num;
    // Deleting the control also removes it from its parent, so cleanup() does not delete it twice;
    // the member is cleared so that it does not dangle.
    m_num = nullptr;
    QCOMPARE(exits, 0);
}

QTEST_MAIN(tst_edit_events)
#include "tst_edit_events.moc"
