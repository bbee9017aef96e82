// The masked date edit: what leaving it with a partial or impossible date does.
#include "components/cxDateEdit.h"

#include "data/format_settings.h"
#include "framework/ui_services.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QToolButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Covers when the date edit warns. Leaving it does not warn inside the focus change but leaves a
// warning pending, so the tests run the event loop before looking at the messages. What happens in
// between decides the outcome: an opened calendar, a hidden edit or an explicit checkDate() keeps
// the pending warning from appearing.
class tst_cxDateEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void init();
    // Deleting the window also deletes its child widgets, including a button added by a test;
    // init() sets the member pointers anew before the next test.
    void cleanup() { delete m_window; }
    void leavingWithTyped_data();
    void leavingWithTyped();
    void calendarOverPartialDateIsNoLeaving();
    void calendarSpeaksPortuguese();
    void clickThatHidesTheEditWarnsNothing();
    void checkWarnsOnceAndReturnsTheFocus();

private:
    void typeDigits(const QString &digits);
    QWidget *m_window = nullptr;
    TcxDateEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
};

void tst_cxDateEdit::init()
{
    m_window = new QWidget;
    auto *layout = new QHBoxLayout(m_window);
    m_edit = new TcxDateEdit(m_window);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// Types from the first mask position, without separators, because the mask supplies them:
// "15122026" becomes 15/12/2026 and "12" leaves "12/  /    ". An empty string only sets the focus.
void tst_cxDateEdit::typeDigits(const QString &digits)
{
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->setCursorPosition(0);
    for (QChar c : digits) QTest::keyClick(m_edit, char(c.unicode()));
}

// An empty warning means that leaving must succeed silently. For a partial date, the message
// quotes the masked text with its blanks.
void tst_cxDateEdit::leavingWithTyped_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("warning");
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("a whole date") << "15122026" << "";
    QTest::newRow("day only") << "12" << "'12/  /    ' não é uma data válida.";
    QTest::newRow("31 February") << "31022026" << "'31/02/2026' não é uma data válida.";
}

void tst_cxDateEdit::leavingWithTyped()
{
    QFETCH(QString, digits);
    QFETCH(QString, warning);
    framework::MessageRecorder messages;
    typeDigits(digits);
    m_other->setFocus(Qt::TabFocusReason);
    // Delivers the pending warning; checked before this, the bad dates would seem to pass without
    // a message.
    QCoreApplication::processEvents();
    if (warning.isEmpty()) {
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(m_other->hasFocus());
    } else {
        QCOMPARE(messages.texts(), QStringList{warning});
        QVERIFY(m_edit->hasFocus());
        // displayText() includes the mask's separators and blanks, so the whole visible content
        // must be selected.
        QCOMPARE(m_edit->selectedText(), m_edit->displayText());
    }
}

void tst_cxDateEdit::calendarOverPartialDateIsNoLeaving()
{
    framework::MessageRecorder messages;
    typeDigits(QStringLiteral("12"));
    bool calendarShown = false;
    QStringList whileOpen;
    // The calendar runs its own loop: look at it, then pick a day.
    QTimer::singleShot(100, this, [&] {
        // Gives a warning left pending by the popup's taking the focus its chance to appear before
        // the messages are read.
        QCoreApplication::processEvents();
        whileOpen = messages.texts();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        auto *calendar = menu ? menu->findChild<QCalendarWidget *>(QStringLiteral("Calendar")) : nullptr;
        calendarShown = calendar != nullptr;
        // Emitting clicked stands in for the user picking a day. Without a calendar, the menu is
        // closed instead, so that its loop ends and the test fails at calendarShown rather than
        // hanging.
        if (calendar) emit calendar->clicked(QDate(2026, 12, 3));
        else if (menu) menu->close();
    });
    QTest::keyClick(m_edit, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    QVERIFY(calendarShown);
    QVERIFY2(whileOpen.isEmpty(), qPrintable(whileOpen.join(u'|')));
    QVERIFY(messages.texts().isEmpty());
    // The picked day replaces the partial "12" completely.
    QCOMPARE(m_edit->Date(), QDate(2026, 12, 3));
}

// Run under C.UTF-8 (no regional settings) and again under pt_BR.UTF-8.
void tst_cxDateEdit::calendarSpeaksPortuguese()
{
    m_edit->setDate(QDate(2026, 12, 15));
    QString month, weekday;
    QTimer::singleShot(100, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        auto *calendar = menu ? menu->findChild<QCalendarWidget *>(QStringLiteral("Calendar")) : nullptr;
        if (calendar) {
            // The month button and the day view are found by the object names Qt gives them inside
            // QCalendarWidget.
            if (auto *b = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))) month = b->text();
            // the heading of the first day's column (the one before it numbers the weeks)
            if (auto *view = calendar->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview")))
                weekday = view->model()->data(view->model()->index(0, 1)).toString();
        }
        // Ends the popup's loop, so that the keyClick below can return.
        if (menu) menu->close();
    });
    QTest::keyClick(m_edit, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    QCOMPARE(month, QStringLiteral("dezembro"));
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    QStringList days;
    // Any of the seven short names is accepted, so the check does not depend on which day starts
    // the week.
    for (int d = 1; d <= 7; ++d) days << pt.dayName(d, QLocale::ShortFormat);
    QVERIFY2(days.contains(weekday), qPrintable(weekday + " / " + days.join(u' ')));
}

void tst_cxDateEdit::clickThatHidesTheEditWarnsNothing()
{
    // Another option chosen: the press takes the focus, the release hides the edit.
    auto *option = new QPushButton(QStringLiteral("Todos"), m_window);
    m_window->layout()->addWidget(option);
    connect(option, &QPushButton::clicked, m_edit, &QWidget::hide);
    // The button was added to a window already shown; this lets the layout place it before its
    // centre is computed below.
    QCoreApplication::processEvents();
    framework::MessageRecorder messages;
    typeDigits(QStringLiteral("31022026"));
    QWindow *window = m_window->windowHandle();
    const QPoint at = option->mapTo(m_window, option->rect().center());
    // Sent to the window rather than to the button, so that Qt finds the widget under the point
    // and moves the focus as for a real click.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::qWait(60);  // the pending warning looks while the button is down
    QVERIFY(messages.texts().isEmpty());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QTest::qWait(60);
    QVERIFY(!m_edit->isVisible());
    // By now the edit is hidden, so 31/02/2026 is no longer reported, although it is still
    // impossible.
    QVERIFY(messages.texts().isEmpty());
}

void tst_cxDateEdit::checkWarnsOnceAndReturnsTheFocus()
{
    framework::MessageRecorder messages;
    typeDigits(QStringLiteral("31022026"));
    m_other->setFocus(Qt::TabFocusReason);  // leaves a warning pending
    // checkDate() warns and takes the focus back before it returns, with no event loop run in
    // between.
    QVERIFY(!m_edit->checkDate());
    QCOMPARE(messages.texts(), QStringList{"'31/02/2026' não é uma data válida."});
    QVERIFY(m_edit->hasFocus());
    QCoreApplication::processEvents();
    QCOMPARE(messages.texts().size(), 1);  // the pending one is not shown again
    m_edit->setText(QString());
    QVERIFY(m_edit->checkDate());  // empty
    typeDigits(QStringLiteral("31022026"));
    m_edit->hide();
    // A hidden edit passes even with an impossible date in it, and adds no message to the one
    // already recorded.
    QVERIFY(m_edit->checkDate());  // hidden
    QCOMPARE(messages.texts().size(), 1);
}

QTEST_MAIN(tst_cxDateEdit)
#include "tst_cxDateEdit.moc"
