/*
 * Works out the type of each expression in a parsed statement, and the names and types of the
 * columns a query returns. Analyzer walks the tree: query() handles WITH, the set operations and
 * ORDER BY, core() one SELECT, and collect() turns its FROM clause into the sources of a Scope.
 * Expressions are typed from the leaves up and the result is stored on each node, where the code
 * for CASE and function calls reads it back. Scopes are linked outwards for correlated subqueries,
 * while the visible WITH queries live in one shared stack. A type that cannot be told is an
 * ordinary result, but date arithmetic throws.
 */
#include "result_typing.h"

#include "data/db_error.h"
#include "schema.h"

#include <QRegularExpression>

#include <algorithm>

namespace embedded_db {

using data::TokenKind;

namespace {

// A row source of a FROM clause and its columns.
struct Source {
    QString alias;   // the alias, else the table's name
    QString schema;  // tables only
    QString table;
    bool known = false;  // false: a table the engine does not know; its columns are unknown
    std::vector<ResultColumn> columns;
};

// The sources a column name may refer to, inner query first.
struct Scope {
    std::vector<Source> sources;
    // Points to the enclosing query's scope, a local variable of its caller, so it must not be
    // kept after the walk.
    const Scope *parent = nullptr;
};

// Decides which nodes go through expr() and get a type. For a kind not listed, core() passes over
// the node unless it is a select item, and visit() only descends into its parts, so a new
// expression kind has to be added here.
bool isExpression(NodeKind k)
{
    switch (k) {
    case NodeKind::Binary: case NodeKind::Concat: case NodeKind::Division: case NodeKind::Unary:
    case NodeKind::Paren: case NodeKind::ExprList: case NodeKind::Subquery: case NodeKind::Call:
    case NodeKind::Decode: case NodeKind::CastDate: case NodeKind::Case: case NodeKind::ColumnRef: case NodeKind::NumberLit:
    case NodeKind::StringLit: case NodeKind::NullLit: case NodeKind::EmptyString: case NodeKind::Bind:
    case NodeKind::DateLit: case NodeKind::Routine: case NodeKind::Sysdate: case NodeKind::User:
    case NodeKind::SessionTimeZone: case NodeKind::RownumZero: case NodeKind::Predicate:
        return true;
    default:
        return false;
    }
}

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n)) return true;
    return false;
}

SqlType number() { return SqlType::of(SqlType::Number); }

// A computed number holding `decimals` decimals exactly (-1: unknown).
SqlType number(int decimals)
{
    SqlType t = number();
    t.decimals = decimals;
    return t;
}

// The decimals of the numbers among `types` taken together: the most of them,
// unknown when one number's are; NULLs do not count.
int widestDecimals(const std::vector<SqlType> &types)
{
    // Types with 2 and 0 decimals give 2. A text or an untyped bind variable among them gives -1,
    // and a list of NULLs alone gives 0.
    int d = 0;
    for (const SqlType &t : types) {
        if (t.kind == SqlType::Null) continue;
        if (t.kind != SqlType::Number || t.decimals < 0) return -1;
        d = std::max(d, t.decimals);
    }
    return d;
}

// The same result type with the decimals of all the results.
SqlType withDecimals(SqlType t, const std::vector<SqlType> &results)
{
    if (t.kind == SqlType::Number) t.decimals = widestDecimals(results);
    return t;
}

SqlType firstKnown(const std::vector<SqlType> &types)
{
    for (const SqlType &t : types)
        if (t.known()) return t;
    return SqlType{};
}

// The typing pass over a parsed statement: walks queries with their scopes
// and sets Node::type on every expression (embedded engine layer).
class Analyzer {
public:
    explicit Analyzer(ParsedStatement &st) : m_st(st) {}

    std::vector<ResultColumn> statement()
    {
        Node *root = m_st.root;
        switch (root->kind) {
        case NodeKind::Select:
            return query(root->query, nullptr);
        // INSERT, UPDATE and the like return no columns; they are walked only to type their
        // expressions. The sources are collected first so that the expressions can refer to them,
        // and at least one is required because front() is read below.
        case NodeKind::Dml: {
            Scope scope;
            for (Node *t : root->sources) collect(t, scope, nullptr);
            for (const Node::Part &p : root->parts)
                if (p.child && p.child != root->sources.front()) visit(p.child, &scope);
            return {};
        }
        default:
            for (const Node::Part &p : root->parts)
                if (p.child) visit(p.child, nullptr);
            return {};
        }
    }

private:
    ParsedStatement &m_st;
    std::vector<std::pair<QString, std::vector<ResultColumn>>> m_ctes;  // visible WITH queries

    std::vector<ResultColumn> query(Node *q, const Scope *outer)
    {
        // The WITH queries of this level are pushed above the mark and dropped at the end, so they
        // are visible to its branches and nested queries but not to its neighbours.
        const size_t cteMark = m_ctes.size();
        // Each WITH query is typed before it is pushed, so it sees the ones written before it but
        // not itself.
        for (const auto &cte : q->ctes) m_ctes.push_back({cte.first, query(cte.second, outer)});
        std::vector<std::vector<ResultColumn>> branches;
        for (Node *t : q->args)
            branches.push_back(t->kind == NodeKind::ParenQuery ? query(t->query, outer) : core(t, outer));
        // The first branch of a UNION or similar gives the column names and their number; later
        // branches only add to the types.
        std::vector<ResultColumn> result = branches.front();
        // A branch whose column is NULL or a bind variable takes the type of the next branch that tells.
        for (size_t c = 0; c < result.size(); ++c) {
            for (size_t b = 1; b < branches.size() && !result[c].type.known(); ++b)
                if (c < branches[b].size()) result[c].type = branches[b][c].type;
            // Decimals are taken over all the branches: 1.5 in one and 2.25 in another give 2, so
            // no branch's values would be cut.
            std::vector<SqlType> column;
            for (const auto &branch : branches)
                if (c < branch.size()) column.push_back(branch[c].type);
            result[c].type = withDecimals(result[c].type, column);
        }
        if (q->orderBy) {
            // ORDER BY may use the names of the result columns, so these form a single known
            // source without an alias, with the outer query behind it.
            Scope byName;
            byName.parent = outer;
            byName.sources.push_back({QString(), QString(), QString(), true, result});
            visit(q->orderBy, &byName);
        }
        m_ctes.resize(cteMark);
        return result;
    }

    std::vector<ResultColumn> core(Node *c, const Scope *outer)
    {
        Scope scope;
        scope.parent = outer;
        for (Node *f : c->sources) collect(f, scope, outer);
        // Join conditions wait until all sources are collected, because an ON clause can name
        // tables on either side of its join.
        for (Node *f : c->sources) visitJoinConditions(f, &scope);
        std::vector<ResultColumn> out;
        for (const Node::Part &p : c->parts) {
            if (!p.child) continue;
            Node *n = p.child;
            if (n->kind == NodeKind::SelectItem) {
                if (!item(n, scope, out)) {
                    // The columns after an unknown * cannot be placed; type the rest anyway.
                    for (const Node::Part &q : c->parts)
                        if (q.child && q.child->kind == NodeKind::SelectItem && q.child->expr->kind != NodeKind::Star)
                            expr(q.child->expr, &scope);
                    return out;
                }
            } else if (isExpression(n->kind)) {
                expr(n, &scope);
            }
        }
        return out;
    }

    // Appends the item's columns; false when it is a * that cannot be expanded.
    bool item(Node *it, const Scope &scope, std::vector<ResultColumn> &out)
    {
        Node *e = it->expr;
        if (e->kind == NodeKind::Star) {
            // The columns come in FROM order, as * lists them; a qualified t.* takes only the
            // sources its qualifier names. When an unknown source ends the expansion, the columns
            // appended before it stay in `out`.
            for (const Source &s : scope.sources) {
                if (!e->path.isEmpty() && !sourceMatches(s, e->path)) continue;
                if (!s.known) return false;
                out.insert(out.end(), s.columns.begin(), s.columns.end());
            }
            return true;
        }
        const SqlType t = expr(e, &scope);
        out.push_back({it->opToken >= 0 ? it->name : oracleColumnName(m_st, it), t});
        return true;
    }

    static bool sourceMatches(const Source &s, const QStringList &qualifier)
    {
        // With FROM s.t x, the qualifier x matches and s.t does not, because an alias hides the
        // table's own name. The comparison is exact, so both sides must already be in the same
        // case.
        if (qualifier.size() == 1) return s.alias == qualifier[0];
        if (qualifier.size() == 2) return s.schema == qualifier[0] && s.table == qualifier[1] && s.alias == s.table;
        return false;
    }

    void collect(Node *f, Scope &scope, const Scope *outer)
    {
        switch (f->kind) {
        case NodeKind::TableRef: {
            Source s;
            s.table = f->path.last();
            s.schema = f->path.size() > 1 ? f->path[f->path.size() - 2] : QString();
            s.alias = f->name.isEmpty() ? s.table : f->name;
            bool fromCte = false;
            if (f->path.size() == 1) {
                // Searched from the newest entry, so an inner WITH query hides an outer one of the
                // same name, and either hides a real table. A name with a schema never refers to a
                // WITH query.
                for (auto it = m_ctes.rbegin(); it != m_ctes.rend(); ++it) {
                    if (it->first == s.table) {
                        s.known = true;
                        s.columns = it->second;
                        fromCte = true;
                        break;
                    }
                }
            }
            if (!fromCte && f->path.size() <= 2) {
                if (const TableDef *def = findTable(s.schema, s.table)) {
                    s.known = true;
                    for (const ColumnDef &c : def->columns)
                        s.columns.push_back({QLatin1String(c.name), declaredType(QLatin1String(c.type))});
                }
            }
            // A table that was not found is recorded too: resolve() has to know that a source with
            // unknown columns is present.
            scope.sources.push_back(s);
            break;
        }
        case NodeKind::DerivedTable: {
            Source s;
            s.alias = f->name;
            s.known = true;
            // The derived table gets the outer scope and not the one being filled, so it cannot
            // refer to its neighbours in the same FROM.
            s.columns = query(f->query, outer);
            scope.sources.push_back(s);
            break;
        }
        case NodeKind::Join:
        case NodeKind::ParenJoin:
            // Joins are flattened from left to right into one list, which is also the order in
            // which * expands.
            for (Node *a : f->args) collect(a, scope, outer);
            break;
        default:
            break;
        }
    }

    void visitJoinConditions(Node *f, const Scope *scope)
    {
        if (f->kind != NodeKind::Join && f->kind != NodeKind::ParenJoin) return;
        for (Node *a : f->args) visitJoinConditions(a, scope);
        for (const Node::Part &p : f->parts)
            if (p.child && isExpression(p.child->kind)) expr(p.child, scope);
    }

    // Types the expressions below a node that is not itself an expression.
    void visit(Node *n, const Scope *scope)
    {
        if (isExpression(n->kind)) {
            expr(n, scope);
            return;
        }
        if (n->kind == NodeKind::Query) {
            query(n, scope);
            return;
        }
        // Other nodes are only passed through, down to the first expression or query on each path.
        // A nested query takes the current scope as its outer one.
        for (const Node::Part &p : n->parts)
            if (p.child) visit(p.child, scope);
    }

    SqlType resolve(const QStringList &path, const Scope *scope) const
    {
        const QString column = path.last();
        auto find = [&](const Source &s) -> SqlType {
            for (const ResultColumn &c : s.columns)
                if (c.name == column) return c.type;
            return SqlType{};
        };
        // Goes from the inner query outwards, so an inner column hides an outer one of the same
        // name.
        for (const Scope *sc = scope; sc; sc = sc->parent) {
            if (path.size() == 1) {
                bool opaque = false;
                for (const Source &s : sc->sources) {
                    if (!s.known) {
                        opaque = true;
                        continue;
                    }
                    for (const ResultColumn &c : s.columns)
                        if (c.name == column) return c.type;
                }
                // The name may belong to the source whose columns are unknown. Going on outwards
                // could give it the type of an unrelated outer column, so the search ends with no
                // type.
                if (opaque) return SqlType{};
            } else {
                const QStringList qualifier = path.mid(0, path.size() - 1);
                // The first source that matches the qualifier settles it: if it lacks the column,
                // the type is unknown and no outer source is tried.
                for (const Source &s : sc->sources)
                    if (sourceMatches(s, qualifier)) return find(s);
            }
        }
        return SqlType{};
    }

    SqlType expr(Node *e, const Scope *scope)
    {
        // Operands are typed inside typeOf(), so by the time a node gets its type its operands
        // already have theirs.
        e->type = typeOf(e, scope);
        return e->type;
    }

    std::vector<SqlType> args(Node *e, const Scope *scope)
    {
        std::vector<SqlType> types;
        for (Node *a : e->args) types.push_back(expr(a, scope));
        return types;
    }

    // Reaches every child in the parts, such as the conditions of a CASE, where args() covers only
    // the operands in the node's argument list.
    void visitParts(Node *e, const Scope *scope)
    {
        for (const Node::Part &p : e->parts)
            if (p.child) visit(p.child, scope);
    }

    [[noreturn]] static void dateArithmetic()
    {
        throw data::DbError(QStringLiteral(
            "ORA-03001: recurso não implementado no banco embutido: aritmética de datas"));
    }

    SqlType typeOf(Node *e, const Scope *scope)
    {
        switch (e->kind) {
        case NodeKind::NumberLit: {
            const QString text = m_st.token(e->first).text;
            const qsizetype point = text.indexOf(u'.');
            // "12.50" has 2 decimals and "7" has 0. With an exponent the digits after the point do
            // not tell the decimals, so they are unknown.
            return number(text.contains(u'E', Qt::CaseInsensitive) ? -1 : point < 0 ? 0 : int(text.size() - point - 1));
        }
        case NodeKind::StringLit: return SqlType::of(SqlType::Text);
        // The empty string is NULL in Oracle, so it must not make a column or a CASE a text.
        case NodeKind::NullLit: case NodeKind::EmptyString: return SqlType::of(SqlType::Null);
        // Nothing here tells the type of a bind variable. It stays unknown, so that another branch
        // or result can supply the type.
        case NodeKind::Bind: return SqlType{};
        case NodeKind::DateLit: case NodeKind::Sysdate: return SqlType::of(SqlType::Date);
        case NodeKind::User: case NodeKind::SessionTimeZone: return SqlType::of(SqlType::Text);
        case NodeKind::RownumZero: return number();
        case NodeKind::Routine: args(e, scope); return number();
        case NodeKind::ColumnRef: return resolve(e->path, scope);
        case NodeKind::Paren: return args(e, scope).front();
        case NodeKind::ExprList: args(e, scope); return SqlType{};
        case NodeKind::Subquery: {
            const std::vector<ResultColumn> cols = query(e->query, scope);
            // A scalar subquery has the type of its first column; there may be none when its *
            // could not be expanded.
            return cols.empty() ? SqlType{} : cols.front().type;
        }
        case NodeKind::Unary: {
            const SqlType t = args(e, scope).front();
            if (t.kind == SqlType::Date && !m_st.token(e->opToken).isWord(u"NOT")) dateArithmetic();
            // NOT yields a truth value with no decimals, while a sign keeps the decimals of its
            // operand.
            return number(m_st.token(e->opToken).isWord(u"NOT") ? 0 : widestDecimals({t}));
        }
        case NodeKind::Binary: {
            const std::vector<SqlType> t = args(e, scope);
            const QString op = m_st.token(e->opToken).text;
            // Only these operators are refused on dates; AND and OR share this node kind and fall
            // through to the truth value below.
            if ((op == u"+" || op == u"-" || op == u"*") && (t[0].kind == SqlType::Date || t[1].kind == SqlType::Date))
                dateArithmetic();
            const int d = widestDecimals(t);
            if (op == u"+" || op == u"-") return number(d);
            // The decimals of a product add up: 1.25 * 0.5 is 0.625, with 2 + 1 = 3. One unknown
            // factor makes the result unknown.
            if (op == u"*") return number(d < 0 ? -1 : t[0].decimals + t[1].decimals);
            return number(0);  // AND, OR: a truth value
        }
        case NodeKind::Division: {
            const std::vector<SqlType> t = args(e, scope);
            if (t[0].kind == SqlType::Date || t[1].kind == SqlType::Date) dateArithmetic();
            // A quotient such as 1/3 has no fixed number of decimals, so none is set here.
            return number();
        }
        case NodeKind::Concat: args(e, scope); return SqlType::of(SqlType::Text);
        case NodeKind::CastDate: args(e, scope); return SqlType::of(SqlType::Date);
        case NodeKind::Predicate: visitParts(e, scope); return number(0);
        case NodeKind::Case: {
            // Must run before the results are collected, since it is what fills the types read
            // from the nodes below.
            visitParts(e, scope);
            std::vector<SqlType> results;
            // The first result that is not NULL sets the type. If that one is a bind variable, the
            // first known type among the results stands in; when all are NULL the type stays
            // unknown.
            for (Node *r : e->args) results.push_back(r->type);
            for (const SqlType &t : results)
                if (t.kind != SqlType::Null) return withDecimals(t.known() ? t : firstKnown(results), results);
            return SqlType{};
        }
        case NodeKind::Decode: {
            const std::vector<SqlType> t = args(e, scope);
            std::vector<SqlType> results;
            const size_t n = t.size();
            // The arguments are the value, then pairs of search and result, then an optional
            // default. DECODE(a, 1, 'x', 2, 'y', 'z') has six, so the results are at 2 and 4, and
            // the even count marks the last as the default.
            for (size_t i = 2; i < n; i += 2) results.push_back(t[i]);
            if (n % 2 == 0) results.push_back(t[n - 1]);
            // Oracle returns text when the first result is NULL.
            if (results.front().kind == SqlType::Null) return SqlType::of(SqlType::Text);
            return withDecimals(results.front().known() ? results.front() : firstKnown(results), results);
        }
        case NodeKind::Call: {
            visitParts(e, scope);
            std::vector<SqlType> t;
            for (Node *a : e->args) t.push_back(a->type);
            SqlType type = callType(e->name, t);
            // callType() settles the kind from the name and the argument types; the decimals are
            // worked out apart, and only for numbers.
            if (type.kind == SqlType::Number) type.decimals = callDecimals(e, t);
            return type;
        }
        default:
            visitParts(e, scope);
            return SqlType{};
        }
    }

    // The decimals a numeric function's result holds.
    int callDecimals(const Node *e, const std::vector<SqlType> &t) const
    {
        const QString &name = e->name;
        if (oneOf(name, {"ROUND", "TRUNC"})) {
            if (t.size() < 2) return 0;
            const Node *n = e->args[1];
            bool ok = false;
            // Only a literal whole count can be read here, so ROUND(x, 2) gives 2. A column, a
            // bind variable or an expression as the count leaves the decimals unknown.
            const int places = n->kind == NodeKind::NumberLit ? m_st.token(n->first).text.toInt(&ok) : 0;
            return ok ? std::max(places, 0) : -1;
        }
        // These return values or sums of their first argument, so amounts with two decimals add up
        // to a total with two.
        if (oneOf(name, {"SUM", "MAX", "MIN", "ABS", "FIRST_VALUE", "LAST_VALUE", "LAG", "LEAD"}))
            return t.empty() ? -1 : widestDecimals({t.front()});
        // The result may come from any argument, or, for MOD, carry the finer decimals of either:
        // MOD(5.25, 2) is 1.25.
        if (oneOf(name, {"NVL", "COALESCE", "GREATEST", "LEAST", "MOD"})) return widestDecimals(t);
        if (oneOf(name, {"COUNT", "LENGTH", "INSTR", "ROW_NUMBER", "RANK", "DENSE_RANK", "CEIL", "FLOOR", "SIGN"}))
            return 0;
        // AVG, SQRT, TO_NUMBER and other functions not named above can yield any number of
        // decimals.
        return -1;
    }

    static SqlType callType(const QString &name, const std::vector<SqlType> &t)
    {
        const SqlType first = t.empty() ? SqlType{} : t.front();
        if (oneOf(name, {"TO_CHAR", "TRIM", "LTRIM", "RTRIM", "REPLACE", "TRANSLATE", "UPPER", "LOWER", "INITCAP",
                         "SUBSTR", "LPAD", "RPAD", "CONCAT", "CHR", "TO_NCHAR"}))
            return SqlType::of(SqlType::Text);
        if (oneOf(name, {"TO_DATE", "LAST_DAY", "ADD_MONTHS", "NEXT_DAY"})) return SqlType::of(SqlType::Date);
        // Both work on dates as well as numbers, so a date argument keeps the result a date.
        if (oneOf(name, {"TRUNC", "ROUND"})) return first.kind == SqlType::Date ? first : number();
        if (oneOf(name, {"MAX", "MIN", "GREATEST", "LEAST", "FIRST_VALUE", "LAST_VALUE", "LAG", "LEAD"})) return first;
        // NVL(?, 0) takes its type from the second argument, because a bind variable as the first
        // tells nothing.
        if (name == u"NVL") return first.known() || t.size() < 2 ? first : t[1];
        if (name == u"NVL2") return t.size() > 1 ? t[1] : SqlType{};
        if (name == u"COALESCE") return firstKnown(t);
        if (oneOf(name, {"SUM", "AVG", "COUNT", "ABS", "MOD", "CEIL", "FLOOR", "SIGN", "POWER", "SQRT", "LENGTH",
                         "INSTR", "TO_NUMBER", "ROW_NUMBER", "RANK", "DENSE_RANK", "STDDEV", "VARIANCE"}))
            return number();
        return SqlType{};
    }
};

} // namespace

SqlType declaredType(const QString &decl)
{
    const QString t = decl.trimmed().toUpper();
    static const QRegularExpression num(QStringLiteral("^(?:NUMBER|NUMERIC|DECIMAL)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
    // Groups that are absent read as 0. NUMBER(10,2) gives precision 10 and 2 decimals, NUMBER(10)
    // gives 0 decimals, and a bare NUMBER gives precision 0 and unknown decimals, since it may
    // hold any fraction.
    const auto m = num.match(t);
    if (m.hasMatch())
        return SqlType{SqlType::Number, m.captured(1).toInt(), m.captured(2).toInt(),
                       m.captured(1).isEmpty() ? -1 : m.captured(2).toInt()};
    if (t.startsWith(u"VARCHAR") || t.startsWith(u"CHAR") || t.startsWith(u"NVARCHAR") || t.startsWith(u"NCHAR")
        || t == u"CLOB" || t == u"TEXT")
        return SqlType::of(SqlType::Text);
    if (t == u"DATE" || t.startsWith(u"TIMESTAMP")) return SqlType::of(SqlType::Date);
    if (t == u"BLOB") return SqlType::of(SqlType::Blob);
    // Integer types have no declared precision, so they take 38 digits and no decimals.
    if (t.startsWith(u"INT")) return SqlType{SqlType::Number, 38, 0, 0};
    if (t == u"REAL" || t == u"FLOAT" || t == u"DOUBLE" || t == u"BINARY_DOUBLE") return SqlType::of(SqlType::Float);
    return SqlType{};
}

data::SourceType toSourceType(const SqlType &t)
{
    using data::SourceKind;
    switch (t.kind) {
    case SqlType::Number: {
        // The values are read as the server holds them: to their decimals, or
        // to 15 significant digits when the typing cannot tell them.
        const int decimals = t.decimals >= 0 ? t.decimals : data::SourceType::kSignificantDigits;
        // Precision 0 means that none was declared, as for a bare NUMBER, so the widest precision
        // and scale are reported.
        if (t.precision <= 0) return {SourceKind::FormattedExactNumeric, 38, 38, decimals};
        if (t.scale > 0) return {SourceKind::FormattedExactNumeric, t.precision, t.scale, decimals};
        // A declared precision without a scale is a whole number, which has a source kind of its
        // own.
        return {SourceKind::ExactNumeric, t.precision, 0, decimals};
    }
    case SqlType::Float: return {SourceKind::Float, 0, 0};
    case SqlType::Text: return {SourceKind::Text, 0, 0};
    case SqlType::Date: return {SourceKind::DateTime, 0, 0};
    case SqlType::Blob: return {SourceKind::Blob, 0, 0};
    default: return {};
    }
}

std::vector<ResultColumn> typeStatement(ParsedStatement &st)
{
    // A new Analyzer for each statement starts with an empty stack of WITH queries. Besides the
    // returned columns, the call leaves the types on the nodes of `st`.
    return Analyzer(st).statement();
}

QString oracleColumnName(const ParsedStatement &st, const Node *item)
{
    const Node *e = item->expr;
    // A plain column is named without its qualifier, so t.name gives just the last part of the
    // path.
    if (e->kind == NodeKind::ColumnRef) return e->path.last();
    QString name;
    // The tokens are joined with nothing between them and identifiers go to upper case, so count(
    // * ) becomes COUNT(*). Other tokens, such as string literals, keep their text as it is.
    for (int i = e->first; i <= e->last; ++i) {
        const data::Token &t = st.token(i);
        name += t.kind == TokenKind::Identifier ? t.text.toUpper() : t.text;
    }
    return name;
}

} // namespace embedded_db
