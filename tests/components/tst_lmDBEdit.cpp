/*
 * Tests a data-bound line edit whose options object filters number keys and checks CPF and CNPJ
 * numbers, the Brazilian taxpayer numbers of persons and companies. Some tests call the two static
 * checks or the options object directly. The key and focus tests build a Fixture, set the options,
 * send key events and then compare the text, the bound field, the recorded messages or the focus.
 * Those need an active window, since Qt gives keyboard focus only there. A slot ending in _data
 * fills the rows that the slot of the same name fetches one at a time.
 */
#include "components/lmDBEdit.h"

#include "data/format_settings.h"
#include "framework/ui_services.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

#include <stdexcept>

namespace {

// A shown window with the edit bound to the text field DOC of a one-row data
// set, and a plain edit to move the focus to.
struct Fixture {
    QWidget window;
    // Created with window as parent, so window deletes it; the same goes for other.
    TlmDBEdit *edit;
    QLineEdit *other;
    data::DataSet ds;
    data::DataSource source;

    Fixture()
    {
        ds.setFieldDefs({{QStringLiteral("DOC"), data::ftString, 20}});
        // No row of the tests types this text, so a field that later equals the typed text must
        // have been written by the edit.
        ds.appendRow({QStringLiteral("inicial")});
        ds.open();
        source.setDataSet(&ds);
        auto *layout = new QHBoxLayout(&window);
        edit = new TlmDBEdit(&window);
        edit->setObjectName(QStringLiteral("lmDBEdit1"));
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("DOC"));
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus changes reach the edits only while the window is active, so typing must not start
        // before this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

class tst_lmDBEdit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the others, so they all work with the same regional
    // settings.
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void validaCPF_data();
    void validaCPF();
    void validaCNPJ_data();
    void validaCNPJ();
    void optionsDefaults();
    void assignCopiesTypesAndNumberOnly();
    void assignFromOtherClassFails();
    void numberKeyFilter_data();
    void numberKeyFilter();
    void checkOnLeaving_data();
    void checkOnLeaving();
};

// Spaces, full stops and hyphens are skipped wherever they stand; then either no digit or eleven
// digits must remain. A slash, a comma or a letter fails the text even when the digits are right.
void tst_lmDBEdit::validaCPF_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty passes") << "" << true;
    QTest::newRow("only punctuation passes") << " .-" << true;
    // The weights 10 down to 2 on the first nine digits give 210, remainder 1 when divided by 11,
    // and a remainder below 2 means check digit 0. The weights 11 down to 2 on ten digits give
    // 255, remainder 2, so the second digit is 11 - 2 = 9.
    QTest::newRow("punctuated") << "123.456.789-09" << true;
    QTest::newRow("digits only") << "12345678909" << true;
    QTest::newRow("spaces") << "123 456 789 09" << true;
    QTest::newRow("punctuation anywhere") << "1.2345-678909" << true;
    QTest::newRow("wrong check digits") << "123.456.789-10" << false;
    QTest::newRow("wrong second digit") << "123.456.789-08" << false;
    // The arithmetic really yields 11 here: the sums are 54 and 65, both with remainder 10, so
    // both digits are 11 - 10 = 1. No extra rule turns down repeated digits.
    QTest::newRow("repeated digits pass") << "111.111.111-11" << true;
    QTest::newRow("zeros pass") << "000.000.000-00" << true;
    QTest::newRow("other valid") << "529.982.247-25" << true;
    // The sums are 300 and 358, with remainders 3 and 6, which gives the digits 8 and 5. The
    // second sum includes the first check digit as 8 * 2.
    QTest::newRow("second digit needs whole sum") << "666.972.510-85" << true;
    // The second sum is 342; 342 * 10 leaves remainder 10 when divided by 11, which has no single
    // digit and is written as 0.
    QTest::newRow("remainder 10 gives 0") << "592.451.959-70" << true;
    QTest::newRow("slash fails") << "123.456.789/09" << false;
    QTest::newRow("letter fails") << "123.456.789-0a" << false;
    QTest::newRow("comma fails") << "123,456,789-09" << false;
    QTest::newRow("10 digits") << "1234567890" << false;
    QTest::newRow("12 digits") << "123456789091" << false;
    QTest::newRow("CNPJ is no CPF") << "11.222.333/0001-81" << false;
}

void tst_lmDBEdit::validaCPF()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Tlumora::ValidaCPF(text), valid);
}

// Unlike the CPF check, this one also skips slashes. Fourteen digits must remain, or none.
void tst_lmDBEdit::validaCNPJ_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty passes") << "" << true;
    // The weights 5 to 2 and then 9 to 2 give 102, remainder 3, so the first digit is 11 - 3 = 8.
    // With 6 to 2 and 9 to 2 the second sum is 120, remainder 10, so the second digit is 1.
    QTest::newRow("punctuated") << "11.222.333/0001-81" << true;
    QTest::newRow("digits only") << "11222333000181" << true;
    QTest::newRow("other valid") << "04.252.011/0001-10" << true;
    QTest::newRow("another valid") << "45 997 418 0001 53" << true;
    QTest::newRow("punctuation anywhere") << "1/1.2-22333000181" << true;
    QTest::newRow("wrong second digit") << "11.222.333/0001-82" << false;
    QTest::newRow("wrong first digit") << "11.222.333/0001-71" << false;
    QTest::newRow("13 digits") << "1122233300018" << false;
    QTest::newRow("15 digits") << "112223330001810" << false;
    // Both sums are 0, which gives the check digits 0 and 0.
    QTest::newRow("fourteen zeros pass") << "00000000000000" << true;
    // The first sum is 58, remainder 3, so the first check digit would have to be 8 and not 1.
    QTest::newRow("repeated ones fail the digits") << "11111111111111" << false;
    QTest::newRow("letter fails") << "11.222.333/0001-8a" << false;
    QTest::newRow("comma fails") << "11,222,333/0001-81" << false;
}

void tst_lmDBEdit::validaCNPJ()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Tlumora::ValidaCNPJ(text), valid);
}

void tst_lmDBEdit::optionsDefaults()
{
    TlmDBEdit edit;
    Tlumora *o = edit.LumoraOptions();
    // The edit is both the owner that GetOwner reports and the QObject parent, which ties the
    // lifetime of the options to the edit.
    QCOMPARE(o->GetOwner(), &edit);
    QCOMPARE(o->parent(), &edit);
    QVERIFY(!o->Number());
    QCOMPARE(o->Types(), Tlumora::Normal);
    QVERIFY(!o->Validate());
    o->setRequired(true);  // ignored
    QVERIFY(!o->Required());
}

void tst_lmDBEdit::assignCopiesTypesAndNumberOnly()
{
    TlmDBEdit edit;
    Tlumora source(nullptr);
    source.setTypes(Tlumora::Cnpj);
    source.setNumber(true);
    // Set on the source only to show that it does not travel: the target must keep its own value.
    source.setValidate(true);
    edit.setLumoraOptions(&source);
    QCOMPARE(edit.LumoraOptions()->Types(), Tlumora::Cnpj);
    QVERIFY(edit.LumoraOptions()->Number());
    QVERIFY(!edit.LumoraOptions()->Validate());
    QCOMPARE(edit.LumoraOptions()->GetOwner(), &edit);  // still the edit's own object

    // The opposite direction: a target with Validate on keeps it when the source has it off, while
    // the type and Number fall back to the source's defaults.
    edit.LumoraOptions()->setValidate(true);
    Tlumora plain(nullptr);
    edit.setLumoraOptions(&plain);
    QCOMPARE(edit.LumoraOptions()->Types(), Tlumora::Normal);
    QVERIFY(!edit.LumoraOptions()->Number());
    QVERIFY(edit.LumoraOptions()->Validate());
}

void tst_lmDBEdit::assignFromOtherClassFails()
{
    TlmDBEdit edit;
    edit.LumoraOptions()->setTypes(Tlumora::Cpf);
    QLineEdit notOptions;
    try {
        edit.LumoraOptions()->Assign(&notOptions);
        QFAIL("no error");
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        // The message has to name both classes, the one given and the one expected.
        QVERIFY2(message.contains(u"QLineEdit") && message.contains(u"Tlumora"), qPrintable(message));
    }
    // A null source raises an error too. The type set at the start must survive both failed calls.
    QVERIFY_THROWS_EXCEPTION(std::exception, edit.LumoraOptions()->Assign(nullptr));
    QCOMPARE(edit.LumoraOptions()->Types(), Tlumora::Cpf);
}

void tst_lmDBEdit::numberKeyFilter_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selLength");  // selection from 0; otherwise caret at the end
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expText");

    QTest::newRow("digit") << true << "12" << 0 << "3" << "123";
    QTest::newRow("letter discarded") << true << "12" << 0 << "a" << "12";
    QTest::newRow("full stop becomes comma") << true << "12" << 0 << "." << "12,";
    QTest::newRow("comma") << true << "12" << 0 << "," << "12,";
    QTest::newRow("second separator discarded") << true << "1,2" << 0 << "." << "1,2";
    // The whole text is searched for a separator, including the selected part that the key would
    // replace, so the comma is dropped and the selection stays untouched.
    QTest::newRow("separator discarded even over a selection") << true << "1,2" << 3 << "," << "1,2";
    QTest::newRow("minus discarded") << true << "12" << 0 << "-" << "12";
    QTest::newRow("space discarded") << true << "12" << 0 << " " << "12";
    QTest::newRow("backspace passes") << true << "12" << 0 << "Backspace" << "1";
    QTest::newRow("without Number a letter passes") << false << "12" << 0 << "a" << "12a";
    QTest::newRow("without Number a full stop stays") << false << "12" << 0 << "." << "12.";
}

void tst_lmDBEdit::numberKeyFilter()
{
    QFETCH(bool, number);
    QFETCH(QString, text);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, expText);
    Fixture f;
    f.edit->LumoraOptions()->setNumber(number);
    f.edit->setFocus();
    // The text goes in before the selection is made, because setText drops any selection.
    f.edit->setText(text);
    if (selLength) f.edit->setSelection(0, selLength);
    else f.edit->end(false);
    // The word Backspace stands for the key itself; any other entry is typed as its first
    // character.
    if (key == u"Backspace") QTest::keyClick(f.edit, Qt::Key_Backspace);
    else QTest::keyClick(f.edit, key.at(0).toLatin1());
    QCOMPARE(f.edit->text(), expText);
}

void tst_lmDBEdit::checkOnLeaving_data()
{
    QTest::addColumn<int>("types");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");

    const QString cpf = QStringLiteral("O CPF Informado é Inválido !");
    const QString cnpj = QStringLiteral("O CNPJ Informado é Inválido !");
    QTest::newRow("CPF empty") << int(Tlumora::Cpf) << true << "" << "";
    QTest::newRow("CPF valid") << int(Tlumora::Cpf) << true << "123.456.789-09" << "";
    QTest::newRow("CPF invalid") << int(Tlumora::Cpf) << true << "123.456.789-10" << cpf;
    QTest::newRow("CPF repeated digits") << int(Tlumora::Cpf) << true << "111.111.111-11" << "";
    QTest::newRow("CPF with slash") << int(Tlumora::Cpf) << true << "123.456.789/09" << cpf;
    QTest::newRow("CNPJ valid") << int(Tlumora::Cnpj) << true << "11.222.333/0001-81" << "";
    QTest::newRow("CNPJ invalid") << int(Tlumora::Cnpj) << true << "11.222.333/0001-82" << cnpj;
    QTest::newRow("CNPJ 13 digits") << int(Tlumora::Cnpj) << true << "1122233300018" << cnpj;
    QTest::newRow("CNPJ zeros") << int(Tlumora::Cnpj) << true << "00000000000000" << "";
    // Its eleven digits are too few for a CNPJ, so being a correct CPF does not help.
    QTest::newRow("a valid CPF is no CNPJ") << int(Tlumora::Cnpj) << true << "123.456.789-09" << cnpj;
    QTest::newRow("Validate off") << int(Tlumora::Cpf) << false << "123.456.789-10" << "";
    QTest::newRow("Normal") << int(Tlumora::Normal) << true << "abc" << "";
}

void tst_lmDBEdit::checkOnLeaving()
{
    QFETCH(int, types);
    QFETCH(bool, validate);
    QFETCH(QString, text);
    QFETCH(QString, warning);

    Fixture f;
    f.edit->LumoraOptions()->setTypes(Tlumora::TTipo(types));
    f.edit->LumoraOptions()->setValidate(validate);
    // Has to exist before the focus moves, because the check on leaving shows its message at that
    // moment.
    framework::MessageRecorder messages;
    f.edit->setFocus();
    // Selecting everything makes the first typed key replace the initial value instead of adding
    // to it.
    f.edit->selectAll();
    QTest::keyClicks(f.edit, text);
    // An empty row sends no keys, so the selected text is deleted with a key press; that still
    // counts as an edit and puts the data set into Edit state.
    if (text.isEmpty()) QTest::keyClick(f.edit, Qt::Key_Delete);
    f.other->setFocus(Qt::TabFocusReason);

    // The typed text reaches the field whatever the check said.
    QCOMPARE(f.ds.state(), data::DataSet::State::Edit);
    QCOMPARE(f.ds.fieldByName(QStringLiteral("DOC"))->asString(), text);
    if (warning.isEmpty()) {
        QVERIFY(messages.messages().empty());
        QVERIFY(f.other->hasFocus());
    } else {
        QCOMPARE(messages.texts(), QStringList{warning});
        QCOMPARE(messages.messages()[0].icon, framework::MessageIcon::Warning);
        // After a warning the focus is back in the edit with the whole text selected, so the next
        // key replaces the wrong number.
        QVERIFY(f.edit->hasFocus());
        QCOMPARE(f.edit->selectedText(), text);
    }
}

// Makes the main function that runs the slots. The moc output is included after it because a class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_lmDBEdit)
#include "tst_lmDBEdit.moc"
