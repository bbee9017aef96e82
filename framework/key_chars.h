#pragma once
// The character a key press types, as key filters and the form's key preview
// see it (Enter is 13, Backspace 8, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24...), and
// the key event that delivers such a character to a control. Framework layer.

#include <QChar>
#include <QKeyEvent>

namespace framework {

inline constexpr QChar kCharCopy = QChar(3);
inline constexpr QChar kCharBackspace = QChar(8);
inline constexpr QChar kCharEnter = QChar(13);
inline constexpr QChar kCharPaste = QChar(22);
inline constexpr QChar kCharCut = QChar(24);

// Printable text, or the control code of Backspace, Enter, Escape, Tab and
// Ctrl+letter; a null QChar for keys that type nothing (arrows, Home, Delete,
// function keys, Alt combinations, Shift+Insert...).
QChar typedChar(const QKeyEvent *e);

// A key-press event that types `key`.
QKeyEvent keyEventFor(QChar key);

} // namespace framework
