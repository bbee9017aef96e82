/*
 * Translates key events into the characters they type and back; the two functions share no state,
 * and modifiers count only where they change the character.
 */
#include "key_chars.h"

namespace framework {

QChar typedChar(const QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    switch (e->key()) {
    case Qt::Key_Backspace: return ctrl ? QChar(127) : kCharBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kCharEnter;
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab: return QChar(9);
    default: break;
    }
    // Tested after the named keys, so Alt+Enter still gives 13.
    if (alt) return QChar();
    if (ctrl) {
        // For Ctrl+C, 'C' - 'A' + 1 = 3.
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return QChar(e->key() - Qt::Key_A + 1);
        return QChar();
    }
    const QString t = e->text();
    if (t.isEmpty() || !t.at(0).isPrint()) return QChar();
    return t.at(0);
}

QKeyEvent keyEventFor(QChar key)
{
    switch (key.unicode()) {
    case 3: return QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    case 8: return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    case 13: return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    case 22: return QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    case 24: return QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier);
    default: break;
    }
    // 'a' becomes key 0x41 with the text "a"; 'é' upper-cases to 0xC9, beyond ASCII, so only its
    // text identifies it.
    const int code = key.toUpper().unicode();
    return QKeyEvent(QEvent::KeyPress, code < 0x80 ? code : int(Qt::Key_unknown), Qt::NoModifier, QString(key));
}

} // namespace framework
