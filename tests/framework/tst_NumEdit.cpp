/*
 * Tests a numeric edit box: which keys and pasted text it accepts, how text turns into a value and
 * back, what entering and leaving do, and how it paints without focus. Many tests use Fixture, an
 * active window with the box and a second edit, since entering rewrites the text and leaving
 * checks the range. Number formats come from global settings pinned to Brazilian Portuguese, with
 * the comma for decimals and the full stop for thousands, which cleanup restores after each test.
 * Refused input is recognised by an unchanged text and a rise of one in framework::beepCount().
 */
#include "framework/NumEdit.h"

#include "data/format_settings.h"
#include "framework/ui_services.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// A shown, active window with the box and a plain edit to move the focus to.
struct Fixture {
    QWidget window;
    TNumEdit *box;
    QLineEdit *other;

    Fixture()
    {
        window.setObjectName(QStringLiteral("window"));
        auto *layout = new QHBoxLayout(&window);
        box = new TNumEdit(&window);
        box->setObjectName(QStringLiteral("NumEdit1"));
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(box);
        layout->addWidget(other);
        box->setFixedWidth(200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void focusBox()
    {
        // Entering rewrites and selects the text, so a test that needs an exact text or caret must
        // set it after this call: 12 put in before would come back as 12,00.
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
    }
};

// Sends a key named as in the test tables: one character, or Enter, Escape,
// Backspace, Delete, Ctrl+<letter>, Shift+Insert.
void sendKey(QWidget *w, const QString &key)
{
    // The named keys are tried first; any other string is typed as its first character alone. For
    // Ctrl+Z the letter sits at index 5, and 'Z' - 'A' is 25, which added to Key_A gives Key_Z.
    if (key == u"Enter") QTest::keyClick(w, Qt::Key_Return);
    else if (key == u"Escape") QTest::keyClick(w, Qt::Key_Escape);
    else if (key == u"Backspace") QTest::keyClick(w, Qt::Key_Backspace);
    else if (key == u"Delete") QTest::keyClick(w, Qt::Key_Delete);
    else if (key == u"Shift+Insert") QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
    else if (key.startsWith(u"Ctrl+")) QTest::keyClick(w, Qt::Key(Qt::Key_A + (key.at(5).unicode() - 'A')), Qt::ControlModifier);
    else QTest::keyClick(w, key.at(0).toLatin1());
}

// Columns of the ink (non-background pixels) of a grabbed widget, inside its frame.
std::pair<int, int> inkColumns(QWidget *w)
{
    // The result is the first and last column that hold ink, or -1 and -1 when there is none. Both
    // count from the image's left edge, with 3 pixels skipped at each side for the frame.
    const QImage img = w->grab().toImage();
    // Takes the background from the middle column near the top, a spot assumed to hold no glyph.
    const QRgb bg = img.pixel(img.width() / 2, 3);
    int left = -1, right = -1;
    for (int x = 3; x < img.width() - 3; ++x) {
        for (int y = 3; y < img.height() - 3; ++y) {
            // Ink must be more than 80 grey levels darker than the background; on white, 255, that
            // means below 175, so faint smoothing at glyph edges is not counted.
            if (qGray(img.pixel(x, y)) < qGray(bg) - 80) {
                if (left < 0) left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

} // namespace

class tst_NumEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    // QtTest runs this after each test function and each data row, so the separators changed by
    // otherDecimalSeparator do not leak into the next one.
    void cleanup() { data::pinBrazilianPortuguese(); }

    void keyFilter_data();
    void keyFilter();
    void minusThenDigitGivesNegative();
    void otherDecimalSeparator_data();
    void otherDecimalSeparator();
    void onKeyPressSeesRawKeyFirst();
    void paste_data();
    void paste();
    void typingStopsAtVisibleWidth();

    void value_data();
    void value();
    void textEqualToNameReadsZero();
    void formats();
    void largeValuesKeepEveryDigit_data();
    void largeValuesKeepEveryDigit();
    void decimalsRewritesText();

    void enterRewritesAndSelects();
    void clickIntoUnfocusedBoxSelectsAll();
    void alignmentChangeSelectsAllWhenFocused();
    void rangeCheck_data();
    void rangeCheck();

    void unfocusedPaintingFollowsAlignment_data();
    void unfocusedPaintingFollowsAlignment();
    void unfocusedPaintingShowsGroupedValue();
};

// ------------------------------------------------------------ key filter

void tst_NumEdit::keyFilter_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");      // selection start when selLength > 0
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expText");
    QTest::addColumn<int>("expCaret");
    QTest::addColumn<bool>("beep");

    QTest::newRow("full stop types a comma") << 2 << "12" << 2 << 0 << "." << "12," << 3 << false;
    QTest::newRow("comma into empty box") << 2 << "" << 0 << 0 << "," << "," << 1 << false;
    QTest::newRow("letter refused") << 2 << "12" << 2 << 0 << "a" << "12" << 2 << true;
    QTest::newRow("Enter refused") << 2 << "12" << 2 << 0 << "Enter" << "12" << 2 << true;
    QTest::newRow("space refused") << 2 << "12" << 2 << 0 << " " << "12" << 2 << true;
    QTest::newRow("plus refused") << 2 << "12" << 2 << 0 << "+" << "12" << 2 << true;
    QTest::newRow("Ctrl+Z refused") << 2 << "12" << 2 << 0 << "Ctrl+Z" << "12" << 2 << true;
    QTest::newRow("separator with 0 decimals") << 0 << "12" << 2 << 0 << "," << "12" << 2 << true;
    QTest::newRow("full stop with 0 decimals") << 0 << "12" << 2 << 0 << "." << "12" << 2 << true;
    // With both decimals used, a digit at the very end would itself be the one cut off, so it is
    // refused with a beep and the text stays.
    QTest::newRow("digit after full decimals at end") << 2 << "1,23" << 4 << 0 << "5" << "1,23" << 4 << true;
    // Inserted before existing decimals, the digit stays and the last one falls off: 1,23 becomes
    // 1,923 and is cut to 1,92, with the caret after the 9.
    QTest::newRow("digit after comma pushes last out") << 2 << "1,23" << 2 << 0 << "9" << "1,92" << 3 << false;
    QTest::newRow("digit inside full decimals") << 2 << "1,23" << 3 << 0 << "7" << "1,27" << 4 << false;
    QTest::newRow("digit in integer part") << 2 << "1,23" << 0 << 0 << "4" << "41,23" << 1 << false;
    QTest::newRow("digit with room for decimals") << 2 << "1,2" << 3 << 0 << "4" << "1,24" << 4 << false;
    QTest::newRow("digit over selected decimal") << 2 << "1,23" << 3 << 1 << "7" << "1,27" << 4 << false;
    QTest::newRow("backspace never limited") << 2 << "1,23" << 4 << 0 << "Backspace" << "1,2" << 3 << false;
    // Everything behind the new separator turns into decimals: 12345 becomes 1,2345 and is cut to
    // 1,23 without a beep.
    QTest::newRow("comma cuts to the decimals") << 2 << "12345" << 1 << 0 << "," << "1,23" << 2 << false;
    QTest::newRow("comma at start cuts") << 2 << "123" << 0 << 0 << "," << ",12" << 1 << false;
    QTest::newRow("comma with room") << 2 << "123" << 1 << 0 << "," << "1,23" << 2 << false;
    // A number has one separator at most, so typing a second only moves the caret behind the
    // first, from either side.
    QTest::newRow("second comma moves caret") << 2 << "1,2" << 0 << 0 << "," << "1,2" << 2 << false;
    QTest::newRow("second full stop moves caret") << 2 << "1,2" << 3 << 0 << "." << "1,2" << 2 << false;
    // Here the old separator is inside the selection and goes with it, so the key types a new one.
    QTest::newRow("comma replaces all") << 2 << "1,23" << 0 << 4 << "," << "," << 1 << false;
    // The minus key toggles the sign wherever the caret is, and the caret keeps its place among
    // the digits: 1 in 12 becomes 2 in -12.
    QTest::newRow("minus toggles on") << 2 << "12" << 1 << 0 << "-" << "-12" << 2 << false;
    QTest::newRow("minus toggles off") << 2 << "-12" << 2 << 0 << "-" << "12" << 1 << false;
    QTest::newRow("minus at start of negative") << 2 << "-12" << 0 << 0 << "-" << "12" << 0 << false;
    // A partial selection is not deleted and the sign is toggled; only when the whole text is
    // selected does the minus replace it.
    QTest::newRow("minus with part selected") << 2 << "12" << 1 << 1 << "-" << "-12" << 2 << false;
    // A value of zero takes no sign, and a lone minus reads as zero as well, so both texts stay,
    // without a beep.
    QTest::newRow("minus on zero keeps text") << 2 << "0" << 1 << 0 << "-" << "0" << 1 << false;
    QTest::newRow("minus on lone minus") << 2 << "-" << 1 << 0 << "-" << "-" << 1 << false;
    QTest::newRow("minus replaces all") << 2 << "12" << 0 << 2 << "-" << "-" << 1 << false;
    QTest::newRow("minus into empty box") << 2 << "" << 0 << 0 << "-" << "-" << 1 << false;
    // Nothing may stand before the sign, and even Backspace there beeps. Once the sign itself is
    // selected, the digit replaces it and -12 becomes 512.
    QTest::newRow("digit in front of sign") << 2 << "-12" << 0 << 0 << "5" << "-12" << 0 << true;
    QTest::newRow("backspace in front of sign") << 2 << "-12" << 0 << 0 << "Backspace" << "-12" << 0 << true;
    QTest::newRow("digit over selected sign") << 2 << "-12" << 0 << 1 << "5" << "512" << 1 << false;
    QTest::newRow("delete is no typed key") << 2 << "1,23" << 1 << 0 << "Delete" << "123" << 1 << false;
    QTest::newRow("digit at end without decimals") << 0 << "12" << 2 << 0 << "3" << "123" << 3 << false;
}

void tst_NumEdit::keyFilter()
{
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, expText);
    QFETCH(int, expCaret);
    QFETCH(bool, beep);

    Fixture f;
    f.box->setDecimals(decimals);
    f.focusBox();
    f.box->setText(text);
    if (selLength > 0) f.box->setSelection(caret, selLength);
    else f.box->setCursorPosition(caret);
    const int beeps = framework::beepCount();
    sendKey(f.box, key);
    QCOMPARE(f.box->text(), expText);
    QCOMPARE(f.box->cursorPosition(), expCaret);
    QCOMPARE(framework::beepCount() - beeps, beep ? 1 : 0);
}

void tst_NumEdit::minusThenDigitGivesNegative()
{
    Fixture f;
    f.focusBox();
    f.box->setText(QStringLiteral("37"));
    f.box->selectAll();
    // With everything selected the minus replaces 37 and does not toggle it. The lone sign reads
    // as 0 until the 5 makes it -5.
    sendKey(f.box, QStringLiteral("-"));
    QCOMPARE(f.box->text(), QStringLiteral("-"));
    QCOMPARE(f.box->Value(), 0.0);
    sendKey(f.box, QStringLiteral("5"));
    QCOMPARE(f.box->Value(), -5.0);
}

void tst_NumEdit::otherDecimalSeparator_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("thousands");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expText");
    QTest::addColumn<bool>("beep");
    QTest::newRow("full stop setting, comma typed") << QChar(u'.') << QChar(u',') << "," << "12." << false;
    QTest::newRow("full stop setting, full stop typed") << QChar(u'.') << QChar(u',') << "." << "12." << false;
    // A separator other than the comma or the full stop cannot be typed.
    QTest::newRow("other separator") << QChar(u';') << QChar(u' ') << "," << "12" << true;
}

void tst_NumEdit::otherDecimalSeparator()
{
    QFETCH(QChar, decimal);
    QFETCH(QChar, thousands);
    QFETCH(QString, key);
    QFETCH(QString, expText);
    QFETCH(bool, beep);
    data::formatSettings().decimalSeparator = decimal;
    data::formatSettings().thousandSeparator = thousands;
    Fixture f;
    f.focusBox();
    f.box->setText(QStringLiteral("12"));
    f.box->setCursorPosition(2);
    const int beeps = framework::beepCount();
    sendKey(f.box, key);
    QCOMPARE(f.box->text(), expText);
    QCOMPARE(framework::beepCount() - beeps, beep ? 1 : 0);
}

void tst_NumEdit::onKeyPressSeesRawKeyFirst()
{
    Fixture f;
    QList<QChar> seen;
    f.box->OnKeyPress = [&](QObject *sender, QChar &key) {
        QCOMPARE(sender, f.box);
        seen << key;
        if (key == u'x') key = u'7';  // a handler may change the key
    };
    f.focusBox();
    f.box->setText(QString());
    sendKey(f.box, QStringLiteral("."));
    sendKey(f.box, QStringLiteral("x"));
    // The handler saw the full stop before the filter made it a comma, and the 7 it put in place
    // of the x was then accepted as a digit.
    QCOMPARE(seen, (QList<QChar>{u'.', u'x'}));
    QCOMPARE(f.box->text(), QStringLiteral(",7"));
}

void tst_NumEdit::paste_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expText");
    QTest::addColumn<bool>("beep");

    QTest::newRow("plain number") << 2 << "" << 0 << "12,5" << "Ctrl+V" << "12,5" << false;
    // Full stops are accepted as grouping and then left out, since the box edits plain digits:
    // 1.234,56 goes in as 1234,56. In the next row 1.500 means fifteen hundred, not one and a
    // half.
    QTest::newRow("grouped number loses grouping") << 2 << "" << 0 << "1.234,56" << "Ctrl+V" << "1234,56" << false;
    QTest::newRow("grouped without decimals") << 0 << "" << 0 << "1.500" << "Ctrl+V" << "1500" << false;
    QTest::newRow("surrounding spaces") << 2 << "" << 0 << " 42 " << "Ctrl+V" << "42" << false;
    QTest::newRow("negative number") << 2 << "" << 0 << "-7" << "Shift+Insert" << "-7" << false;
    QTest::newRow("digits into the middle") << 2 << "12" << 1 << "34" << "Ctrl+V" << "1342" << false;
    QTest::newRow("decimal into free room") << 2 << "1,2" << 3 << "3" << "Ctrl+V" << "1,23" << false;
    QTest::newRow("letters refused") << 2 << "12" << 2 << "abc" << "Ctrl+V" << "12" << true;
    // Refusal is all or nothing: the text stays as it was and one beep sounds. Here the full stop
    // comes after the comma, which does not fit the current settings.
    QTest::newRow("foreign notation refused") << 2 << "" << 0 << "1,234.5" << "Ctrl+V" << "" << true;
    // A full stop followed by a single digit is no grouping, so 1.5 is refused and not read as 15.
    QTest::newRow("wrong grouping refused") << 2 << "" << 0 << "1.5" << "Ctrl+V" << "" << true;
    QTest::newRow("inner minus refused") << 2 << "" << 0 << "12-3" << "Ctrl+V" << "" << true;
    QTest::newRow("minus after digits refused") << 2 << "12" << 2 << "-5" << "Shift+Insert" << "12" << true;
    QTest::newRow("digit before sign refused") << 2 << "-12" << 0 << "5" << "slot" << "-12" << true;
    // Unlike a typed comma, which cuts surplus digits, pasted text with 5 decimals where 2 fit is
    // refused and not shortened.
    QTest::newRow("too many decimals refused") << 2 << "" << 0 << "3,14159" << "slot" << "" << true;
    QTest::newRow("decimal past full part refused") << 2 << "1,23" << 4 << "4" << "Ctrl+V" << "1,23" << true;
    QTest::newRow("separator with 0 decimals refused") << 0 << "" << 0 << "2,5" << "Ctrl+V" << "" << true;
    QTest::newRow("second separator refused") << 2 << "1,2" << 3 << ",5" << "Ctrl+V" << "1,2" << true;
}

void tst_NumEdit::paste()
{
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, clip);
    QFETCH(QString, how);
    QFETCH(QString, expText);
    QFETCH(bool, beep);

    Fixture f;
    f.box->setDecimals(decimals);
    f.focusBox();
    f.box->setText(text);
    f.box->setCursorPosition(caret);
    QApplication::clipboard()->setText(clip);
    const int beeps = framework::beepCount();
    if (how == u"slot") f.box->paste();  // the context menu's Paste
    else sendKey(f.box, how);
    QCOMPARE(f.box->text(), expText);
    QCOMPARE(framework::beepCount() - beeps, beep ? 1 : 0);
    // Whatever was pasted, the text reads as what it shows.
    if (!expText.isEmpty() && expText != u"-")
        QCOMPARE(f.box->Value(), QString(expText).replace(u',', u'.').toDouble());
}

void tst_NumEdit::typingStopsAtVisibleWidth()
{
    Fixture f;
    // Forty pixels hold only a few digits, so of 30 typed some must be turned away; the accepted
    // text has to stay narrower than the box.
    f.box->setFixedWidth(40);
    f.box->setDecimals(0);
    f.focusBox();
    f.box->setText(QString());
    for (int i = 0; i < 30; ++i) sendKey(f.box, QStringLiteral("8"));
    const int typed = int(f.box->text().size());
    QVERIFY(typed > 0);
    QVERIFY(typed < 30);
    QVERIFY(f.box->fontMetrics().horizontalAdvance(f.box->text()) < 40);
}

// ------------------------------------------------------------ value

void tst_NumEdit::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    // Reading is lenient where typing is strict: a minus counts only as the first character,
    // thousands separators and letters are skipped, and only the first decimal separator counts.
    // So 12-3 reads 123 and 1,2,3 reads 1.23.
    QTest::newRow("sign only in first place") << "12-3" << 123.0;
    QTest::newRow("negative fraction") << "-0,5" << -0.5;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("grouping skipped") << "1.234,5" << 1234.5;
    QTest::newRow("later separators skipped") << "1,2,3" << 1.23;
    QTest::newRow("trailing separator") << "7," << 7.0;
    QTest::newRow("letters skipped") << "a1b2" << 12.0;
    QTest::newRow("trailing minus ignored") << "5-" << 5.0;
    QTest::newRow("negative") << "-1234,56" << -1234.56;
    QTest::newRow("no digits") << "abc" << 0.0;
}

void tst_NumEdit::value()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    TNumEdit box;
    box.setText(text);
    QCOMPARE(box.Value(), value);
}

void tst_NumEdit::textEqualToNameReadsZero()
{
    TNumEdit box;
    box.setObjectName(QStringLiteral("NumEdit1"));
    // With its letters skipped this text would read as 1; being equal to the object name, it
    // counts as 0. One character more and the rule no longer applies, so NumEdit12 reads 12.
    box.setText(QStringLiteral("NumEdit1"));
    QCOMPARE(box.Value(), 0.0);
    box.setText(QStringLiteral("NumEdit12"));
    QCOMPARE(box.Value(), 12.0);
}

void tst_NumEdit::formats()
{
    Fixture f;
    f.box->setValue(1234.5);
    QCOMPARE(f.box->formattedText(), QStringLiteral("1.234,50"));
    f.box->setShowSeparator(false);
    QCOMPARE(f.box->formattedText(), QStringLiteral("1234,50"));
    f.focusBox();
    QCOMPARE(f.box->text(), QStringLiteral("1234,50"));
    f.box->setValue(-0.004);  // rounds to zero: no sign
    QCOMPARE(f.box->text(), QStringLiteral("0,00"));
    QVERIFY(f.box->hasSelectedText());  // a value written while focused is selected
    f.box->setValue(-1234567.125);
    QCOMPARE(f.box->text(), QStringLiteral("-1234567,13"));
}

void tst_NumEdit::largeValuesKeepEveryDigit_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("five million") << 5000000.0 << 2 << "5000000,00" << "5.000.000,00";
    QTest::newRow("a cent under five million") << 4999999.99 << 2 << "4999999,99" << "4.999.999,99";
    QTest::newRow("tens of millions") << 12345678.90 << 2 << "12345678,90" << "12.345.678,90";
    QTest::newRow("half a cent up") << 1234567.125 << 2 << "1234567,13" << "1.234.567,13";
    QTest::newRow("under half a cent") << 1234567.1249 << 2 << "1234567,12" << "1.234.567,12";
    QTest::newRow("nine digits, no decimals") << 999999999.0 << 0 << "999999999" << "999.999.999";
    // As a double, 1.005 lies just below its decimal value, so rounding the exact binary number
    // would give 1,00. The box has to round the way the decimal digits suggest, giving 1,01.
    QTest::newRow("typed 1,005") << 1.005 << 2 << "1,01" << "1,01";
    QTest::newRow("billions, negative") << -98765432109.87 << 2 << "-98765432109,87" << "-98.765.432.109,87";
}

void tst_NumEdit::largeValuesKeepEveryDigit()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(QString, grouped);
    Fixture f;
    f.box->setDecimals(decimals);
    f.box->setValue(value);
    QCOMPARE(f.box->text(), text);
    QCOMPARE(f.box->formattedText(), grouped);
    // Entering and leaving rewrites the text from the value: nothing may move.
    for (int i = 0; i < 2; ++i) {
        f.focusBox();
        f.other->setFocus(Qt::TabFocusReason);
    }
    QCOMPARE(f.box->text(), text);
}

void tst_NumEdit::decimalsRewritesText()
{
    TNumEdit box;
    box.setText(QStringLiteral("1,5"));
    box.setDecimals(0);
    // The text carries the value, so rounding 1,5 to 2 is final: three decimals then give 2,000
    // and not 1,500.
    QCOMPARE(box.text(), QStringLiteral("2"));
    box.setDecimals(3);
    QCOMPARE(box.text(), QStringLiteral("2,000"));
    box.setText(QStringLiteral("7"));
    box.setDecimals(3);  // also when the count does not change
    QCOMPARE(box.text(), QStringLiteral("7,000"));
}

// ------------------------------------------------------------ focus

void tst_NumEdit::enterRewritesAndSelects()
{
    Fixture f;
    // The focus must be elsewhere first, so that the text is set while the box is unfocused and
    // the later focus change really counts as entering.
    f.other->setFocus();
    QSignalSpy entered(f.box, &TNumEdit::entered);
    f.box->setText(QStringLiteral("1234,5"));
    f.focusBox();
    QCOMPARE(f.box->text(), QStringLiteral("1234,50"));
    QCOMPARE(f.box->selectedText(), f.box->text());
    QCOMPARE(entered.count(), 1);
    // The window losing and regaining activation is no new entering.
    f.box->setCursorPosition(2);
    // Qt sends the box a focus-out and a focus-in for a window switch as well, marked only by
    // their reason, so entered must not follow from every focus-in.
    auto *otherWindow = new QWidget;
    otherWindow->show();
    otherWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(otherWindow));
    delete otherWindow;
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QVERIFY(f.box->hasFocus());
    QCOMPARE(entered.count(), 1);
}

void tst_NumEdit::clickIntoUnfocusedBoxSelectsAll()
{
    Fixture f;
    f.box->setValue(42);
    f.other->setFocus();
    // A press normally places the caret at the point clicked; on the click that brings the focus,
    // the selection has to survive the whole press and release.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(10, f.box->height() / 2));
    QVERIFY(f.box->hasFocus());
    QCOMPARE(f.box->selectedText(), QStringLiteral("42,00"));
    // A click into the focused box places the caret.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(f.box->width() - 5, f.box->height() / 2));
    QVERIFY(!f.box->hasSelectedText());
}

void tst_NumEdit::alignmentChangeSelectsAllWhenFocused()
{
    Fixture f;
    f.focusBox();
    f.box->setText(QStringLiteral("12"));
    // Placing the caret removes the selection made on entering, so the one found below can only
    // come from setAlignment.
    f.box->setCursorPosition(1);
    f.box->setAlignment(taLeftJustify);
    QCOMPARE(f.box->selectedText(), QStringLiteral("12"));
    QVERIFY(f.box->alignment() & Qt::AlignLeft);
}

void tst_NumEdit::rangeCheck_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("passes");

    // Both bounds at 0 mean that no range applies.
    QTest::newRow("no range") << 0.0 << 0.0 << "-999" << false << true;
    QTest::newRow("inside") << 1.0 << 10.0 << "5" << false << true;
    QTest::newRow("upper bound") << 1.0 << 10.0 << "10" << false << true;
    QTest::newRow("above, beep") << 1.0 << 10.0 << "11" << false << false;
    QTest::newRow("above, handler") << 1.0 << 10.0 << "11" << true << false;
    QTest::newRow("below, handler") << 1.0 << 10.0 << "0,5" << true << false;
    // A nonzero minimum turns the check on while the maximum stays 0, so 5 fails as being above 0,
    // and anything lower fails the minimum.
    QTest::newRow("min without max: nothing passes") << 5.0 << 0.0 << "5" << false << false;
}

void tst_NumEdit::rangeCheck()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, text);
    QFETCH(bool, handler);
    QFETCH(bool, passes);

    Fixture f;
    f.box->setMinValue(min);
    f.box->setMaxValue(max);
    QList<QObject *> outOfRange;
    // With a handler set, the box calls it with itself as sender and does not beep; without one it
    // beeps once.
    if (handler) f.box->setOnOutOfRange(framework::NotifyEvent([&](QObject *s) { outOfRange << s; }));
    QSignalSpy exited(f.box, &TNumEdit::exited);
    f.focusBox();
    f.box->setText(text);
    f.box->setCursorPosition(0);
    const int beeps = framework::beepCount();
    // A value out of range is caught here: the box ends up with the focus and its text selected,
    // and does not emit exited.
    f.other->setFocus(Qt::TabFocusReason);

    QCOMPARE(f.box->text(), text);  // leaving never rewrites the text
    if (passes) {
        QVERIFY(f.other->hasFocus());
        QCOMPARE(exited.count(), 1);
        QCOMPARE(framework::beepCount(), beeps);
    } else {
        QVERIFY(f.box->hasFocus());
        QCOMPARE(f.box->selectedText(), text);
        QCOMPARE(exited.count(), 0);
        QCOMPARE(framework::beepCount() - beeps, handler ? 0 : 1);
        QCOMPARE(outOfRange, handler ? QList<QObject *>{f.box} : QList<QObject *>{});
        // Corrected, the box can be left.
        f.box->setText(QString::number(min > 0 ? min : 1));
        f.other->setFocus(Qt::TabFocusReason);
        // In the row with minimum 5 and maximum 0 even the corrected 5 fails, so leaving is not
        // expected there.
        if (max != 0) {
            QVERIFY(f.other->hasFocus());
            QCOMPARE(exited.count(), 1);
        }
    }
    QVERIFY(!f.other->hasFocus() || !f.box->hasFocus());
}

// ------------------------------------------------------------ painting

void tst_NumEdit::unfocusedPaintingFollowsAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(taLeftJustify);
    QTest::newRow("right") << int(taRightJustify);
    QTest::newRow("centre") << int(taCenter);
}

void tst_NumEdit::unfocusedPaintingFollowsAlignment()
{
    QFETCH(int, alignment);
    Fixture f;
    f.box->setAlignment(TAlignment(alignment));
    f.box->setValue(1234.5);
    f.other->setFocus();
    const auto [left, right] = inkColumns(f.box);
    // inkColumns gives -1 when it finds no ink; without this check the gaps below would mean
    // nothing.
    QVERIFY(left > 0);
    const int w = f.box->width();
    // right is the index of a column, hence the extra 1: in a box 200 wide, ink ending at column
    // 195 leaves 200 - 1 - 195 = 4.
    const int leftGap = left, rightGap = w - 1 - right;
    if (alignment == taLeftJustify) QVERIFY2(leftGap < 10, qPrintable(QString::number(leftGap)));
    if (alignment == taRightJustify) QVERIFY2(rightGap < 10, qPrintable(QString::number(rightGap)));
    if (alignment == taCenter) QVERIFY2(qAbs(leftGap - rightGap) <= 3, qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
}

void tst_NumEdit::unfocusedPaintingShowsGroupedValue()
{
    // The unfocused box paints the grouped value, not its plain text: its ink is
    // as wide as a plain edit showing the grouped text.
    Fixture f;
    f.box->setAlignment(taLeftJustify);
    f.box->setValue(1234567.5);
    f.other->setFocus();
    // A plain edit of the same size and font serves as the ruler, so no pixel width has to be
    // fixed for a given font.
    QLineEdit reference;
    reference.setFixedSize(f.box->size());
    reference.setFont(f.box->font());
    auto width = [](std::pair<int, int> ink) { return ink.second - ink.first; };

    reference.setText(QStringLiteral("1.234.567,50"));
    const int grouped = width(inkColumns(&reference));
    reference.setText(QStringLiteral("1234567,50"));
    const int plain = width(inkColumns(&reference));
    // Grouping must make a visible difference, or the comparisons after it could pass for either
    // text.
    QVERIFY(grouped > plain);
    QVERIFY(qAbs(width(inkColumns(f.box)) - grouped) <= 1);

    f.box->setShowSeparator(false);
    QVERIFY(qAbs(width(inkColumns(f.box)) - plain) <= 1);

    f.focusBox();  // focused, the plain text as typed
    // Entering selects everything, and the highlight could be taken for ink. The wider tolerance
    // of 3 leaves room for the text cursor that a focused edit may paint.
    f.box->deselect();
    QVERIFY(qAbs(width(inkColumns(f.box)) - plain) <= 3);
}

QTEST_MAIN(tst_NumEdit)
#include "tst_NumEdit.moc"
