/*
 * Exercises the services that stand between event handlers and the user: messages, error display,
 * the beep and the wait cursor. Errors thrown in a handler go through runHandler to the error
 * display, and from there to a message hook or, without a hook, to a real message box. The hook,
 * the application title, the beep counter and the cursor stack are shared by the whole process.
 * Tests that change them therefore put them back or compare against a starting value.
 */
#include "framework/ui_services.h"

#include "data/db_error.h"
#include "data/format_settings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace framework;

class tst_ui_services : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void messageGoesToHookWithDefaultTitle();
    void recorderRestoresPreviousHook();
    void errorDisplay_data();
    void errorDisplay();
    void runHandlerKeepsExceptionsInside();
    void failingDisplayDoesNotEscape();
    void beepIsCounted();
    void hourglassGuardNests();
    void realMessageBoxWithoutHook();
};

void tst_ui_services::messageGoesToHookWithDefaultTitle()
{
    // The recorder takes the hook's place for its lifetime, so these messages are stored and no
    // modal box blocks the test.
    MessageRecorder rec;
    showMessage(QStringLiteral("O CPF Informado é Inválido !"));
    showMessage(QStringLiteral("Pronto"), MessageIcon::Information, QStringLiteral("Outro"));
    QCOMPARE(int(rec.messages().size()), 2);
    QCOMPARE(rec.messages()[0].icon, MessageIcon::Warning);
    QCOMPARE(rec.messages()[0].text, QStringLiteral("O CPF Informado é Inválido !"));
    QCOMPARE(rec.messages()[0].title, QStringLiteral("Relação de Bens"));
    QCOMPARE(rec.messages()[1].icon, MessageIcon::Information);
    QCOMPARE(rec.messages()[1].title, QStringLiteral("Outro"));

    setApplicationTitle(QStringLiteral("Atrio"));
    showMessage(QStringLiteral("x"));
    // The title goes back before the comparison, because a failing QCOMPARE returns at once and
    // would leave the changed title to later tests.
    setApplicationTitle(QStringLiteral("Relação de Bens"));
    QCOMPARE(rec.messages()[2].title, QStringLiteral("Atrio"));
}

void tst_ui_services::recorderRestoresPreviousHook()
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        showMessage(QStringLiteral("inner"));
        QCOMPARE(inner.texts(), QStringList{QStringLiteral("inner")});
    }
    showMessage(QStringLiteral("outer"));
    // The exact list proves two things: the outer recorder got the hook back, and the inner
    // message did not reach it as well.
    QCOMPARE(outer.texts(), QStringList{QStringLiteral("outer")});
}

void tst_ui_services::errorDisplay_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");  // empty: nothing shown
    QTest::newRow("abort is silent") << 0 << QString();
    QTest::newRow("database error") << 1 << QStringLiteral("ORA-01017: usuário/senha inválidos");
    QTest::newRow("std exception, UTF-8") << 2 << QStringLiteral("Campo não encontrado");
    QTest::newRow("anything else") << 3 << QStringLiteral("Erro desconhecido.");
}

void tst_ui_services::errorDisplay()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    MessageRecorder rec;
    std::exception_ptr e;
    try {
        switch (kind) {
        // The cases need no break because they are left by throwing. If Abort returned, control
        // would run on into the database error and the silent row would fail.
        case 0: Abort();
        case 1: throw data::DbError(QStringLiteral("ORA-01017: usuário/senha inválidos"));
        // The accents must survive the trip through what(), which means its bytes are read as
        // UTF-8.
        case 2: throw std::runtime_error("Campo não encontrado");
        // An int does not derive from std::exception and carries no text, so it leads to the fixed
        // fallback message.
        default: throw 42;
        }
    } catch (...) {
        // The pointer keeps the exception alive after the catch block ends, so it can be shown
        // outside it.
        e = std::current_exception();
    }
    showException(e);
    if (expected.isEmpty()) {
        QVERIFY(rec.messages().empty());
    } else {
        QCOMPARE(int(rec.messages().size()), 1);
        QCOMPARE(rec.messages()[0].icon, MessageIcon::Error);
        QCOMPARE(rec.messages()[0].text, expected);
    }
}

void tst_ui_services::runHandlerKeepsExceptionsInside()
{
    MessageRecorder rec;
    bool after = false;
    runHandler([] { throw data::DbError(QStringLiteral("falhou")); });
    runHandler([] { Abort(); });
    runHandler([&] { after = true; });
    QVERIFY(after);
    // One text for three handlers: the database error is shown, the abort stays silent and the
    // last handler runs normally.
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("falhou")});
}

// A display that throws is tried once and leaves the handler's caller
// running (an escaping exception would end the program: runHandler is
// noexcept); the next error is shown as usual.
void tst_ui_services::failingDisplayDoesNotEscape()
{
    QStringList tried;
    // The hook holds a reference to the local list, so it must be removed before this function
    // returns.
    const MessageHook previous = setMessageHook([&](MessageIcon, const QString &text, const QString &) {
        tried << text;
        throw std::runtime_error("hook");
    });
    runHandler([] { throw data::DbError(QStringLiteral("primeiro")); });
    // Restored ahead of the comparison, which would otherwise return early on failure and leave
    // the throwing hook installed.
    setMessageHook(previous);
    QCOMPARE(tried, QStringList{QStringLiteral("primeiro")});

    MessageRecorder rec;
    runHandler([] { throw data::DbError(QStringLiteral("segundo")); });
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("segundo")});
}

void tst_ui_services::beepIsCounted()
{
    // The counter belongs to the process and may already have moved, so the test measures the
    // difference.
    const int before = beepCount();
    beep();
    beep();
    QCOMPARE(beepCount(), before + 2);
}

void tst_ui_services::hourglassGuardNests()
{
    QVERIFY(!QApplication::overrideCursor());
    {
        HourglassGuard outer;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            HourglassGuard inner;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Override cursors form a stack: the inner guard's end removes one entry, and the outer
        // wait cursor must still be there.
        QVERIFY(QApplication::overrideCursor());
    }
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ui_services::realMessageBoxWithoutHook()
{
    QString seenText, seenTitle;
    // These starting values match none of the expected ones, so the comparisons fail if the timer
    // never reaches the box.
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttons = -1;
    // Answer the real box from inside its own modal loop.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        buttons = int(box->buttons().size());
        // The click ends the modal loop, which lets the runHandler call below return.
        box->button(QMessageBox::Ok)->click();
    });
    // This call blocks inside the box, so the timer has to be armed beforehand; it fires once the
    // box's loop is running.
    runHandler([] { throw data::DbError(QStringLiteral("Tabela inexistente")); });
    QCOMPARE(seenText, QStringLiteral("Tabela inexistente"));
    QCOMPARE(seenTitle, QStringLiteral("Relação de Bens"));
    QCOMPARE(seenIcon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(tst_ui_services)
#include "tst_ui_services.moc"
