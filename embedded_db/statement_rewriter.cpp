/*
 * Turns one Oracle statement into SQLite text by walking its syntax tree. The parser fills a
 * ParsedStatement, the typing pass then sets the expression types in it, and Emitter renders the
 * tree recursively from the root. Node kinds that need no change are copied token by token with
 * their whitespace and comments; the others get a SQLite form of their own. TO_CHAR and
 * concatenation choose their function by type, so typing has to run before rendering.
 */
#include "statement_rewriter.h"

#include "data/db_error.h"

namespace embedded_db {

using data::TokenKind;

namespace {

// Doubles inner quotes so the value stays one SQL literal: d'água becomes 'd''água'.
QString quoteText(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Doubles inner double quotes, so a name such as a"b becomes "a""b" and does not end early.
QString quoteIdent(const QString &s)
{
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Every emitted node starts with the whitespace and comments that stood before
// its first token, so a parent that puts text in front of a child (a function
// name, a CASE) writes that lead first and the child without it.
class Emitter {
public:
    // Keeps only a reference, so the parsed statement must outlive the emitter.
    explicit Emitter(const ParsedStatement &st) : m_st(st) {}

    // Trailing text goes last, after anything render() appends, so a closing -- comment cannot
    // swallow an added NULLS LAST or alias.
    QString statement() { return render(m_st.root) + m_st.trailing(); }

private:
    const ParsedStatement &m_st;

    QString lead(int token) const { return m_st.leading(token); }
    QString tok(int token) const { return lead(token) + m_st.token(token).text; }
    // Cuts the lead off by length, which is right only if render() began its output with exactly
    // that lead. A new case in render() whose node may reach this method must keep to that.
    QString inner(const Node *n) { return render(n).mid(lead(n->first).size()); }

    QString parts(const Node *n, size_t from = 0)
    {
        QString out;
        for (size_t i = from; i < n->parts.size(); ++i) {
            const Node::Part &p = n->parts[i];
            out += p.child ? render(p.child) : tok(p.token);
        }
        return out;
    }

    [[noreturn]] static void unsupported(const QString &what)
    {
        throw data::DbError(QStringLiteral("ORA-03001: recurso não implementado no banco embutido: %1").arg(what));
    }

    QString render(const Node *n)
    {
        switch (n->kind) {
        case NodeKind::Query: return query(n);
        // parts() starts at 1 because the opening parenthesis is already in the new text; the
        // closing one still comes from the node's own parts.
        case NodeKind::ParenQuery:
            // SQLite takes no parenthesised query as a member of a UNION or as a statement.
            return lead(n->first) + QStringLiteral("SELECT * FROM (") + parts(n, 1);
        case NodeKind::SelectCore: {
            QString out;
            for (const Node::Part &p : n->parts) {
                // A child part has token -1, the same value as an absent extraToken, hence the
                // test for p.token >= 0.
                if (p.token >= 0 && p.token == n->extraToken) out += lead(p.token) + QStringLiteral("DISTINCT");
                else out += p.child ? render(p.child) : tok(p.token);
            }
            return out;
        }
        case NodeKind::SelectItem: return selectItem(n);
        case NodeKind::TableRef: {
            QString out;
            for (const Node::Part &p : n->parts) {
                // SQLite wants AS before the alias of an UPDATE or DELETE target.
                if (p.token == n->opToken && n->flag) out += lead(p.token) + QStringLiteral("AS ") + m_st.token(p.token).text;
                else out += tok(p.token);
            }
            return out;
        }
        // An explicit NULLS clause is kept as written. Otherwise "x" gains NULLS LAST and "x DESC"
        // gains NULLS FIRST.
        case NodeKind::OrderTerm:
            // Oracle sorts NULLs as the largest values; SQLite as the smallest.
            if (n->extraToken >= 0) return parts(n);
            return parts(n) + (n->flag ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
        case NodeKind::Binary:
            if (m_st.token(n->opToken).text == u"^=")
                return render(n->args[0]) + lead(n->opToken) + QStringLiteral("<>") + render(n->args[1]);
            return parts(n);
        case NodeKind::Concat: return concat(n);
        case NodeKind::Division:
            return render(n->args[0]) + tok(n->opToken) + lead(n->args[1]->first) + QStringLiteral("ORA_DIVISOR(")
                + inner(n->args[1]) + u')';
        case NodeKind::Call: return call(n);
        case NodeKind::Decode: return decode(n);
        // A date stays a date; a text is read with the session's date format, as Oracle does.
        case NodeKind::CastDate: return lead(n->first) + QStringLiteral("TO_DATE(") + inner(n->args[0]) + u')';
        // The parentheses are written even without arguments, since SQLite needs them to see a
        // function call.
        case NodeKind::Routine: {
            QStringList args;
            for (const Node *a : n->args) args << render(a);
            return lead(n->first) + QLatin1String(n->routine->sqliteName) + u'(' + args.join(u',') + u')';
        }
        case NodeKind::Sysdate: return lead(n->first) + QStringLiteral("ORA_SYSDATE()");
        case NodeKind::User: return lead(n->first) + QStringLiteral("ORA_USER()");
        case NodeKind::SessionTimeZone: return lead(n->first) + QStringLiteral("ORA_SESSIONTIMEZONE()");
        case NodeKind::AlterSession: return QStringLiteral("SELECT ORA_SET_TIME_ZONE(%1)").arg(quoteText(n->text));
        // ROWNUM counts from 1, so comparing it with 0 holds for no row.
        case NodeKind::RownumZero: return lead(n->first) + QStringLiteral("0 = 1");
        case NodeKind::ColumnRef:
            // A quoted "ROWNUM" gives the same path as the pseudocolumn; the token kind tells them
            // apart, so a real column of that name passes.
            if (n->path == QStringList{QStringLiteral("ROWNUM")} && m_st.token(n->first).kind == TokenKind::Identifier)
                unsupported(QStringLiteral("ROWNUM (somente a forma ROWNUM = 0)"));
            return parts(n);
        case NodeKind::EmptyString: return lead(n->first) + QStringLiteral("NULL");
        case NodeKind::DateLit: return lead(n->first) + quoteText(n->text);
        // The calls become columns of a single SELECT. An empty block selects 0, because SELECT
        // needs at least one column.
        case NodeKind::PlsqlBlock: {
            QStringList calls;
            for (const Node *r : n->args) calls << inner(r);
            return QStringLiteral("SELECT ") + (calls.isEmpty() ? QStringLiteral("0") : calls.join(QStringLiteral(", ")));
        }
        case NodeKind::SetRole:
            if (n->flag) return QStringLiteral("SELECT ORA_SET_ROLE(NULL, NULL)");
            // Both values go into one arg() call, so a %2 inside the role name is not taken for a
            // placeholder.
            return QStringLiteral("SELECT ORA_SET_ROLE(%1, %2)")
                .arg(quoteText(n->name), n->text.isEmpty() ? QStringLiteral("NULL") : quoteText(n->text));
        default:
            return parts(n);
        }
    }

    QString query(const Node *n)
    {
        QString out;
        for (const Node::Part &p : n->parts) {
            if (p.token >= 0 && m_st.token(p.token).isWord(u"MINUS")) out += lead(p.token) + QStringLiteral("EXCEPT");
            else out += p.child ? render(p.child) : tok(p.token);
        }
        return out;
    }

    // Without AS, SQLite does not guarantee a result column's name, so an item with no alias gets
    // the one Oracle would report. A star stays as it is, since it cannot take an alias.
    QString selectItem(const Node *n)
    {
        if (n->expr->kind == NodeKind::Star) return parts(n);
        QString out;
        for (const Node::Part &p : n->parts) {
            if (p.token >= 0 && p.token == n->opToken) {
                // Oracle names an unquoted alias in upper case.
                out += n->flag ? tok(p.token) : lead(p.token) + quoteIdent(n->name);
            } else {
                out += p.child ? render(p.child) : tok(p.token);
            }
        }
        if (n->opToken < 0) out += QStringLiteral(" AS ") + quoteIdent(oracleColumnName(m_st, n));
        return out;
    }

    // The type is tested first, so a bind marker already typed as a date takes ORA_DATE_TEXT;
    // other binds are left to ORA_BIND_TEXT.
    QString concatOperand(const Node *operand, const QString &text) const
    {
        // Oracle writes a date with the session's date format; the data layer
        // binds dates as canonical text, which ORA_BIND_TEXT recognises.
        if (operand->type.kind == SqlType::Date) return QStringLiteral("ORA_DATE_TEXT(") + text + u')';
        if (operand->kind == NodeKind::Bind) return QStringLiteral("ORA_BIND_TEXT(") + text + u')';
        return text;
    }

    // Each || turns into a comma that keeps its own lead, so "a || b || c" gives "ORA_CONCAT(a , b
    // , c)".
    QString concat(const Node *n)
    {
        QString out = lead(n->first) + QStringLiteral("ORA_CONCAT(");
        bool first = true;
        for (const Node::Part &p : n->parts) {
            if (p.child) {
                // The node's lead is already written before ORA_CONCAT.
                out += (first ? QString() : lead(p.child->first)) + concatOperand(p.child, inner(p.child));
                first = false;
            } else {
                out += lead(p.token) + u',';
            }
        }
        return out + u')';
    }

    QString call(const Node *n)
    {
        QString name = m_st.token(n->first).text;
        // COALESCE accepts more than two arguments, so the count is checked here or NVL(a, b, c)
        // would run.
        if (n->name == u"NVL") {
            if (n->args.size() != 2) throw data::DbError(QStringLiteral("ORA-00909: número inválido de argumentos"));
            name = QStringLiteral("COALESCE");
        } else if (n->name == u"TO_CHAR" && !n->args.empty()) {
            if (n->args[0]->type.kind == SqlType::Date) name = QStringLiteral("ORA_TO_CHAR_DATE");
            else if (n->args[0]->type.kind == SqlType::Text) name = QStringLiteral("ORA_TO_CHAR_TEXT");
        }
        return lead(n->first) + name + parts(n, 1);
    }

    // IS is used because DECODE matches NULL with NULL, which = would not. The tested expression
    // is repeated in each WHEN.
    QString decode(const Node *n)
    {
        const std::vector<Node *> &a = n->args;
        const QString e = render(a[0]);
        QString out = lead(n->first) + QStringLiteral("CASE");
        // Pairs start at index 1. DECODE(x, 1, 'A', 'B') has 4 arguments: i = 1 writes one WHEN,
        // then i = 3 has no partner and becomes the ELSE. With no default left over, CASE yields
        // NULL, as DECODE does.
        size_t i = 1;
        for (; i + 1 < a.size(); i += 2)
            out += QStringLiteral(" WHEN (%1) IS (%2) THEN (%3)").arg(e, render(a[i]), render(a[i + 1]));
        if (i < a.size()) out += QStringLiteral(" ELSE (%1)").arg(render(a[i]));
        return out + QStringLiteral(" END");
    }
};

} // namespace

QString rewriteStatement(const QString &oracleSql)
{
    ParsedStatement st;
    parseStatement(oracleSql, st);
    typeStatement(st);
    return Emitter(st).statement();
}

} // namespace embedded_db
