/*
 * Cuts SQL text into tokens in a single pass, with no gap or overlap, so that the token texts
 * joined together give the input back. The parameter list and the positional rewrite both walk
 * these tokens and act on bind markers alone, which is why a colon inside a literal or a comment
 * is left as it is. Malformed text raises no error.
 */
#include "sql_lexer.h"

namespace data {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
// $ and # may continue a name but not begin one, so V$SESSION is one identifier.
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](TokenKind k, int b, int e) { out.push_back(Token{k, b, e - b, sql.mid(b, e - b)}); };
    while (i < n) {
        const QChar c = sql[i];
        const int b = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace()) ++i;
            push(TokenKind::Whitespace, b, i);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r') ++i;
            push(TokenKind::LineComment, b, i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            push(TokenKind::BlockComment, b, i);
        } else if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote is content and is skipped as a pair: 'it''s' is one token.
                    // Without a closing quote the token runs to the end of the text.
                    if (i + 1 < n && sql[i + 1] == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? TokenKind::String : TokenKind::QuotedIdent, b, i);
        } else if (c == u':' && i + 1 < n && (isIdentPart(sql[i + 1]))) {
            // Reached only when a name character or digit follows the colon, so := goes to the
            // operators below.
            ++i;
            while (i < n && isIdentPart(sql[i])) ++i;
            push(TokenKind::BindParam, b, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && sql[i].isDigit()) ++i;
            // A point followed by another is a range and not a decimal: 1..n gives the number 1,
            // two points and the identifier n.
            if (i < n && sql[i] == u'.' && !(i + 1 < n && sql[i + 1] == u'.')) {
                ++i;
                while (i < n && sql[i].isDigit()) ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-')) ++j;
                // The exponent is taken only when a digit follows; otherwise i stays before the
                // letter, and 1em becomes the number 1 and the identifier em.
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit()) ++i;
                }
            }
            push(TokenKind::Number, b, i);
        } else if (isIdentStart(c)) {
            while (i < n && isIdentPart(sql[i])) ++i;
            push(TokenKind::Identifier, b, i);
        } else if (c == u'(' || c == u')' || c == u',' || c == u';' || c == u'.') {
            ++i;
            push(TokenKind::Punct, b, i);
        } else {
            static const char *const two[] = {"||", "<=", ">=", "<>", "!=", ":=", "^=", "=>"};
            bool matched = false;
            if (i + 1 < n) {
                for (const char *t : two) {
                    if (sql[i] == QLatin1Char(t[0]) && sql[i + 1] == QLatin1Char(t[1])) {
                        i += 2;
                        matched = true;
                        break;
                    }
                }
            }
            // A character no other branch takes becomes an operator of its own, so each turn of
            // the loop moves forward.
            if (!matched) ++i;
            push(TokenKind::Operator, b, i);
        }
    }
    return out;
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    for (const Token &t : tokenize(sql)) {
        if (t.kind != TokenKind::BindParam) continue;
        const QString name = t.paramName();
        // The spelling of the first appearance is kept: :Id and :ID give just "Id".
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

PositionalSql toPositional(const QString &sql)
{
    return toPositional(sql, [](const QString &) { return QStringLiteral("?"); });
}

PositionalSql toPositional(const QString &sql, const std::function<QString(const QString &name)> &marker)
{
    PositionalSql out;
    out.text.reserve(sql.size());
    for (const Token &t : tokenize(sql)) {
        if (t.kind == TokenKind::BindParam) {
            // One entry per marker, repeats included, unlike parameterNames(): "a = :X or b = :x"
            // gives X and x, one for each "?".
            out.names << t.paramName();
            out.text += marker(out.names.last());
        } else {
            out.text += t.text;
        }
    }
    return out;
}

} // namespace data
