#pragma once
// Tokeniser for Oracle SQL text. Shared by the data-access layer (parameter
// discovery and binding) and the embedded engine's statement rewriter, so that
// both agree on what is a literal, a comment, a quoted identifier or a bind marker.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace data {

enum class TokenKind {
    Whitespace,
    LineComment,   // -- up to the end of the line
    BlockComment,  // /* ... */ (an unterminated one runs to the end of the text)
    String,        // '...' with '' as an escaped quote
    QuotedIdent,   // "..."
    Identifier,    // letters, digits, _, $, #; starts with a letter or _
    Number,        // 12, 1.5, .5, 1e3
    BindParam,     // :NAME or :1
    Operator,      // || <= >= <> != := and single characters
    Punct,         // ( ) , ; .
};

struct Token {
    TokenKind kind;
    int begin;
    int length;
    QString text;
    bool isCode() const { return kind != TokenKind::Whitespace && kind != TokenKind::LineComment
                                 && kind != TokenKind::BlockComment; }
    bool is(TokenKind k, QStringView t) const { return kind == k && text.compare(t, Qt::CaseInsensitive) == 0; }
    bool isWord(QStringView t) const { return kind == TokenKind::Identifier && text.compare(t, Qt::CaseInsensitive) == 0; }
    bool isOp(QStringView t) const { return (kind == TokenKind::Operator || kind == TokenKind::Punct) && text == t; }
    // Name of a bind marker without the colon.
    QString paramName() const { return text.mid(1); }
};

QVector<Token> tokenize(const QString &sql);

// Names of the bind markers in order of first appearance; a name repeated in the
// text (compared without regard to case) is listed once. Markers inside string
// literals, quoted identifiers and comments are not parameters.
QStringList parameterNames(const QString &sql);

// The text with every bind marker replaced by "?", and the marker names in the
// order the "?" appear, for positional binding.
struct PositionalSql {
    QString text;
    QStringList names;
};
PositionalSql toPositional(const QString &sql);
// The same with each marker written as `marker(name)` returns it (a text
// holding one "?").
PositionalSql toPositional(const QString &sql, const std::function<QString(const QString &name)> &marker);

} // namespace data
