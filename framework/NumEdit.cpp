/*
 * Edits one number as plain text and paints it formatted when the box is not focused. A typed
 * character passes through OnKeyPress, filterKey and the width check before QLineEdit inserts it;
 * the validator then covers edits that bypass the keyboard, such as a paste. Entering the box
 * rewrites the text in plain form, and leaving it runs the range check, which can pull the focus
 * back. m_entered spans the whole visit, so switching windows or opening a popup neither starts
 * nor ends one.
 */
#include "NumEdit.h"

#include "data/format_settings.h"
#include "framework/key_chars.h"
#include "framework/ui_services.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

using framework::kCharBackspace;
using framework::kCharCopy;
using framework::kCharCut;
using framework::kCharPaste;

QChar decimalSeparator() { return data::formatSettings().decimalSeparator; }

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Keeps the box's text readable by the tolerant parser whatever edits it
// (paste, drop, context menu): an optional leading minus, digits, and one
// decimal separator with at most Decimals digits after it. A pasted number with
// correct thousands grouping ("1.234,56") is taken without its group separators.
// Anything else is refused and the text stays as it was.
class PlainNumberValidator : public QValidator {
public:
    explicit PlainNumberValidator(TNumEdit *box) : QValidator(box), m_box(box) {}

    // Tries the text as it stands, then trimmed, then as a grouped number. When characters are
    // dropped, the caret moves back by the number dropped before it: with "." as group and "," as
    // decimal separator, "1.234,56" with the caret at 5 becomes "1234,56" with the caret at 4.
    State validate(QString &input, int &pos) const override
    {
        if (plain().match(input).hasMatch()) return Acceptable;
        const QString trimmed = input.trimmed();
        const bool grouped = groupedPattern().match(trimmed).hasMatch();
        if (!grouped && !plain().match(trimmed).hasMatch()) return Invalid;
        const QChar thousands = data::formatSettings().thousandSeparator;
        QString out;
        int newPos = 0;
        const int lead = int(input.indexOf(trimmed));
        for (int i = 0; i < input.size(); ++i) {
            const bool dropped = i < lead || i >= lead + trimmed.size() || (grouped && input[i] == thousands);
            if (!dropped) out += input[i];
            if (!dropped && i < pos) ++newPos;
        }
        if (!plain().match(out).hasMatch()) return Invalid;  // too many decimals
        input = out;
        pos = newPos;
        return Acceptable;
    }

private:
    // Built on each call because Decimals and the separators can change. Every part is optional,
    // so unfinished input such as "", "-" or "12," passes while the user is still typing.
    QRegularExpression plain() const
    {
        const QString sep = QRegularExpression::escape(QString(decimalSeparator()));
        const int decimals = m_box->Decimals();
        const QString frac = decimals > 0 ? QStringLiteral("(%1[0-9]{0,%2})?").arg(sep).arg(decimals) : QString();
        return QRegularExpression(QStringLiteral("^-?[0-9]*%1$").arg(frac));
    }
    // Sets no limit on decimals; validate applies it by matching the stripped text against plain()
    // again.
    QRegularExpression groupedPattern() const
    {
        const QString sep = QRegularExpression::escape(QString(decimalSeparator()));
        const QString th = QRegularExpression::escape(QString(data::formatSettings().thousandSeparator));
        return QRegularExpression(QStringLiteral("^-?[0-9]{1,3}(%1[0-9]{3})+(%2[0-9]*)?$").arg(th, sep));
    }

    TNumEdit *m_box;
};

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new PlainNumberValidator(this));
    connect(this, &QLineEdit::inputRejected, this, [] { framework::beep(); });
}

double TNumEdit::parseValue(const QString &text)
{
    const QChar sep = decimalSeparator();
    QString s = QStringLiteral("0");
    bool hasSeparator = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            s += c;
        } else if (c == sep && !hasSeparator) {
            s += u'.';
            hasSeparator = true;
        }
    }
    if (s.endsWith(u'.')) s.chop(1);
    const double v = s.toDouble();
    // A lone "-" has neither digits nor a separator and gives 0 instead of negative zero.
    const bool bare = s == QStringLiteral("0") && !hasSeparator;
    return !bare && text.startsWith(u'-') ? -v : v;
}

double TNumEdit::Value() const
{
    // The component's name is what a zero value shows at design time.
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    return parseValue(text());
}

void TNumEdit::setValue(double v)
{
    setText(data::formatFixed(v, FDecimals, false));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // Lowering the count discards digits for good, because the text is the only store; raising it
    // again only pads.
    FDecimals = std::clamp(decimals, 0, 255);
    setValue(Value());
}

void TNumEdit::setAlignment(TAlignment a)
{
    if (a == FAlignment) return;
    FAlignment = a;
    // QLineEdit's alignment serves the focused box, while paintEvent reads FAlignment for the
    // unfocused one, so both have to be set.
    const Qt::Alignment h = a == taLeftJustify ? Qt::AlignLeft : a == taCenter ? Qt::AlignHCenter : Qt::AlignRight;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == FShowSeparator) return;
    FShowSeparator = on;
    update();
}

QString TNumEdit::formattedText() const { return data::formatFixed(Value(), FDecimals, FShowSeparator); }

// Also true for an empty box, which lets filterKey pass a first "-" through as an ordinary
// character.
bool TNumEdit::allSelected() const { return selectedText().size() == text().size(); }

int TNumEdit::caretPosition() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

bool TNumEdit::fitsWidth(const QString &candidate) const
{
    // Typing stops at the visible width of the box, as in an edit without
    // horizontal scrolling.
    if (!isVisible()) return true;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins());
    const int horizontalMargin = 2;  // QLineEdit's own inset on each side
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 2 * horizontalMargin;
}

// Besides choosing the key to deliver, this may rewrite the text and move the caret to make room
// for it. A null result means the key was refused or has already been carried out here.
QChar TNumEdit::filterKey(QChar k)
{
    const QChar sep = decimalSeparator();
    // 1. allowed characters
    if (k != QChar()) {
        bool refuse = false;
        // Either key gives the configured separator, so a keypad that sends "." works where "," is
        // expected.
        if (k == u',' || k == u'.') k = sep;
        const bool allowed = k == kCharCopy || k == kCharBackspace || k == kCharPaste || k == kCharCut || k == u',' || k == u'-'
                             || k == u'.' || isAsciiDigit(k);
        if (!allowed) refuse = true;
        else if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && k != u'-') refuse = true;  // nothing in front of the sign
        else if (k == sep && FDecimals == 0) refuse = true;
        if (refuse) {
            framework::beep();
            return QChar();
        }
    }
    const QString t = text();
    const int len = int(t.size());
    // 2. the minus key toggles the sign, unless it replaces the whole text
    if (k == u'-') {
        if (allSelected()) return k;
        const int p = caretPosition();
        const double v = Value();
        QString toggled = t;
        if (v > 0) toggled.prepend(u'-');
        else if (v < 0) toggled.remove(0, 1);
        setText(toggled);
        // Keeps the caret beside the same digit: "12,50" with the caret at 2 becomes "-12,50" with
        // the caret at 3. The lower bound covers removing the sign with the caret at 0. A zero
        // value keeps its text.
        setCursorPosition(std::max(0, p + int(toggled.size()) - len));
        return QChar();
    }
    // 3. the decimal separator
    if (k == sep) {
        const int existing = int(t.indexOf(sep));
        // A second separator is never inserted; the key jumps past the existing one instead, so in
        // "12,50" the caret goes to 3.
        if (existing >= 0 && !allSelected()) {
            setCursorPosition(existing + 1);
            return QChar();
        }
        const int p = caretPosition();
        // Splitting a whole number must not leave too many decimals, or the validator would refuse
        // the separator. With two decimals, "12345" and the caret at 1 is cut to "123", which then
        // becomes "1,23".
        if (existing < 0 && !allSelected() && p + FDecimals < len) {
            setText(t.left(p + FDecimals));
            setCursorPosition(p);
        }
        return k;
    }
    // 4. the decimal limit, for a digit
    if (isAsciiDigit(k)) {
        const int p = int(t.indexOf(sep)) + 1;  // 1-based; 0 without a separator
        const int caret = cursorPosition();
        if (p > 0 && caret >= p && len - p >= FDecimals && !hasSelectedText()) {
            // With the decimals full, a digit typed among them pushes out the last one: typing 5
            // right after the separator of "12,34" first leaves "12,3", then gives "12,53". At the
            // end of the text there is nothing to push out, so the key is refused.
            if (caret < len) {
                setText(t.left(len - 1));
                setCursorPosition(caret);
            } else {
                framework::beep();
                return QChar();
            }
        }
    }
    return k;
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    const QChar typed = framework::typedChar(e);
    // Keys that carry no character, such as the arrows, skip the filter.
    if (typed == QChar()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar k = typed;
    if (OnKeyPress) {
        framework::runHandler([&] { OnKeyPress(this, k); });
    }
    k = filterKey(k);
    // Accepted even if the key is dropped below, so it does not travel on to the parent widget.
    e->accept();
    if (k == QChar()) return;
    if (k.isPrint()) {
        // Read only now, since filterKey may have changed the text.
        QString candidate = text();
        const int at = caretPosition();
        candidate.replace(at, int(selectedText().size()), k);
        if (!fitsWidth(candidate)) return;
    }
    if (k == typed) {
        QLineEdit::keyPressEvent(e);
    } else {
        // The original event still carries the typed character, so a changed key needs an event of
        // its own.
        QKeyEvent changed = framework::keyEventFor(k);
        QLineEdit::keyPressEvent(&changed);
    }
}

void TNumEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // The focus was taken back after a failed range check: the visit goes on, so entered() is not
    // emitted again.
    if (m_holdingFocus) {
        selectAll();
        return;
    }
    // Coming back from another window or a popup is not entering the box.
    const bool returning = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (m_entered && returning) return;
    m_entered = true;
    setText(data::formatFixed(Value(), FDecimals, false));
    framework::runHandler([this] { emit entered(); });
    // Comes after the signal because a slot may have replaced the text, which clears the
    // selection.
    selectAll();
    // The mouse press that gave the focus is still to be delivered and would clear this selection,
    // so mousePressEvent selects again.
    m_selectOnPress = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!m_entered || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    const double v = Value();
    // Two zero limits mean no check. Setting only MaxValue to 100 still makes 0 the lower limit,
    // so -5 is refused.
    const bool noRange = FMinValue == 0 && FMaxValue == 0;
    if (!noRange && !(FMinValue <= v && v <= FMaxValue)) {
        framework::runHandler([this] {
            if (FOnOutOfRange) FOnOutOfRange(this);
            else framework::beep();
        });
        selectAll();
        // setFocus can call focusInEvent before it returns, so the flag has to be set around the
        // call. m_entered stays true, and exited() waits for a value within range.
        m_holdingFocus = true;
        setFocus(Qt::OtherFocusReason);
        m_holdingFocus = false;
        return;
    }
    // Cleared before the signal, so a slot that returns the focus here starts a new visit.
    m_entered = false;
    update();
    framework::runHandler([this] { emit exited(); });
}

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    QLineEdit::mousePressEvent(e);
    // The press that focused the box selects all of it; later presses place the caret.
    if (m_selectOnPress) selectAll();
    m_selectOnPress = false;
}

void TNumEdit::paintEvent(QPaintEvent *e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    const int horizontalMargin = 2;
    r.adjust(horizontalMargin, 0, -horizontalMargin, 0);
    const QString shown = formattedText();
    const QFontMetrics fm = fontMetrics();
    const int w = fm.horizontalAdvance(shown);
    int x = r.left();
    if (FAlignment == taRightJustify) x = r.right() - w;
    else if (FAlignment == taCenter) x = (r.left() + r.right() + 1 - w) / 2;
    const int y = r.top() + (r.height() - fm.height() + 1) / 2;  // as the edit centres its line
    // Group separators can make the painted text wider than the plain text that fitsWidth
    // measured.
    p.setClipRect(r);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(QPoint(x, y + fm.ascent()), shown);
}
