/*
 * Checks that a TDBEdit shows the current row's field and writes typed text back to the data set
 * only when the focus leaves it. Each test builds a Fixture, whose constructor fills and opens the
 * data set, binds the edit and waits for an active window. type() then sends key presses, and
 * leave() moves the focus to a second line edit, which sets off the conversion. An accepted value
 * puts the data set into Edit state; a refused one gives a message, keeps the focus and leaves the
 * state at Browse.
 */
#include "components/DBEdit.h"

#include "data/format_settings.h"
#include "framework/ui_services.h"

#include <QHBoxLayout>
#include <QtTest>

namespace {

// A shown window with an edit bound to one field of a two-row data set.
struct Fixture {
    QWidget window;
    // edit and other are children of window, which deletes them; these are plain, non-owning
    // pointers.
    TDBEdit *edit;
    QLineEdit *other;
    data::DataSet ds;
    data::DataSource source;

    explicit Fixture(const QString &field)
    {
        // The order of these definitions is the order of the values in each appendRow call below.
        ds.setFieldDefs({{QStringLiteral("NOME"), data::ftString, 30},
                         {QStringLiteral("VALOR"), data::ftFloat},
                         {QStringLiteral("QTD"), data::ftInteger},
                         {QStringLiteral("DATA"), data::ftTimeStamp}});
        // This row is current after open(), so the tests start from its values: a bound VALOR
        // shows 1234,5.
        ds.appendRow({QStringLiteral("Mesa"), 1234.5, 3, data::naiveDateTime(QDate(2023, 12, 31))});
        ds.appendRow({QStringLiteral("Cadeira"), 10.0, 7, QVariant()});
        ds.open();
        source.setDataSet(&ds);
        auto *layout = new QHBoxLayout(&window);
        edit = new TDBEdit(&window);
        edit->setObjectName(QStringLiteral("DBEdit1"));
        edit->setDataSource(&source);
        edit->setDataField(field);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus only takes effect in an active window, so without this wait the hasFocus checks
        // and the exit step would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Replaces the whole content: everything is selected first, so the first character typed
    // overwrites the old text.
    void type(const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // With no characters to type, the selection has to be deleted explicitly, or the old text
        // would stay.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : text) {
            // Plain ASCII goes through keyClick as a char. For "Armário" that covers all but the
            // "á" (0xE1), which is sent as a key event carrying its text.
            if (c.unicode() < 0x80) QTest::keyClick(edit, char(c.unicode()));
            else QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

} // namespace

class tst_DBEdit : public QObject {
    Q_OBJECT
private slots:
    // The expected texts, such as "1234,5" and "05/02/2024", depend on this format, so it is set
    // before the first fixture exists.
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void showsCurrentRow();
    void leavingWritesTypedText_data();
    void leavingWritesTypedText();
    void leavingUnchangedTouchesNothing();
    void badValueIsRefusedAndKeepsFocus_data();
    void badValueIsRefusedAndKeepsFocus();
};

void tst_DBEdit::showsCurrentRow()
{
    Fixture f(QStringLiteral("VALOR"));
    QCOMPARE(f.edit->text(), QStringLiteral("1234,5"));
    f.ds.next();
    QCOMPARE(f.edit->text(), QStringLiteral("10"));
    // Binding to another field refreshes the text at once, still on the second row.
    f.edit->setDataField(QStringLiteral("NOME"));
    QCOMPARE(f.edit->text(), QStringLiteral("Cadeira"));
    f.ds.close();
    QCOMPARE(f.edit->text(), QString());
}

void tst_DBEdit::leavingWritesTypedText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text") << "NOME" << "Armário" << QVariant(QStringLiteral("Armário"));
    QTest::newRow("decimal comma") << "VALOR" << "12,75" << QVariant(12.75);
    QTest::newRow("integer") << "QTD" << "42" << QVariant(42);
    QTest::newRow("date") << "DATA" << "05/02/2024" << QVariant(data::naiveDateTime(QDate(2024, 2, 5)));
    QTest::newRow("date and time") << "DATA" << "05/02/2024 13:45:10"
                                   << QVariant(data::naiveDateTime(QDate(2024, 2, 5), QTime(13, 45, 10)));
    // The field starts at 1234.5, so an invalid QVariant afterwards proves that the value was
    // cleared.
    QTest::newRow("empty is NULL") << "VALOR" << "" << QVariant();
}

void tst_DBEdit::leavingWritesTypedText()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    Fixture f(field);
    QSignalSpy exited(f.edit, &TDBEdit::exited);
    f.type(typed);
    QCOMPARE(f.ds.state(), data::DataSet::State::Browse);  // nothing written while typing
    f.leave();
    QCOMPARE(f.ds.state(), data::DataSet::State::Edit);
    QCOMPARE(f.ds.fieldByName(field)->value(), stored);
    QCOMPARE(exited.count(), 1);
    QVERIFY(f.other->hasFocus());
    f.ds.post();
    // Reads row 0 directly after post(), so the value is checked in the row as well as through the
    // field.
    QCOMPARE(f.ds.value(0, f.ds.fieldByName(field)->index()), stored);
}

void tst_DBEdit::leavingUnchangedTouchesNothing()
{
    Fixture f(QStringLiteral("NOME"));
    f.edit->setFocus();
    f.leave();
    QCOMPARE(f.ds.state(), data::DataSet::State::Browse);
}

void tst_DBEdit::badValueIsRefusedAndKeepsFocus_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters in a number") << "VALOR" << "abc" << "'abc' não é um valor numérico válido";
    QTest::newRow("full stop is no decimal separator here") << "VALOR" << "12.5"
                                                            << "'12.5' não é um valor numérico válido";
    QTest::newRow("fraction in an integer") << "QTD" << "1,5" << "'1,5' não é um valor inteiro válido";
    QTest::newRow("impossible date") << "DATA" << "31/02/2024" << "'31/02/2024' não é uma data válida";
}

void tst_DBEdit::badValueIsRefusedAndKeepsFocus()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Fixture f(field);
    const QVariant before = f.ds.fieldByName(field)->value();
    framework::MessageRecorder messages;
    f.type(typed);
    f.leave();
    // No events are processed between leave() and this check, so the message must appear during
    // the focus change itself.
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.messages()[0].icon, framework::MessageIcon::Error);
    QVERIFY(f.edit->hasFocus());
    // The refused text stays in place fully selected, so the next key typed replaces it.
    QCOMPARE(f.edit->selectedText(), typed);
    // Nothing half-written: the data set was not even put into edit state.
    QCOMPARE(f.ds.state(), data::DataSet::State::Browse);
    QCOMPARE(f.ds.fieldByName(field)->value(), before);
}

QTEST_MAIN(tst_DBEdit)
#include "tst_DBEdit.moc"
