/*
 * Turns the text of one Oracle SQL statement into a tree of nodes, and refuses with Oracle-style
 * error codes what the embedded engine does not accept. parseStatement tokenizes the text, lists
 * the indexes of the code tokens and runs a recursive-descent parser over that list, which has to
 * be complete before the parser starts. Each node records, in source order, the tokens it took and
 * its child nodes, so the tree still covers the statement as written. The nodes live in the
 * ParsedStatement, and leading and trailing give back the text that lies between the code tokens.
 * Failures leave as data::DbError, at the first problem met.
 */
#include "sql_parser.h"

#include "data/db_error.h"
#include "schema.h"

#include <QDateTime>
#include <QRegularExpression>

namespace embedded_db {

using data::Token;
using data::TokenKind;

namespace {

// The server routines a statement may name. findRoutine compares the whole upper-cased dotted path
// with the Oracle name, so entries must be written in upper case and a call without its schema
// prefix does not match. The flag separates procedures, accepted in a BEGIN block, from functions,
// accepted in expressions; the number is the exact argument count a call must have.
const RoutineDef kRoutines[] = {
    {"ATRIO.PKG_ATRIO.GET_EMPRESA", "ORA_PKG_ATRIO_GET_EMPRESA", false, 0},
    {"ATRIO.PKG_ATRIO.SET_EMPRESA", "ORA_PKG_ATRIO_SET_EMPRESA", true, 1},
    {"ATRIO.PERMISSAO_EMPRESA", "ORA_PERMISSAO_EMPRESA", false, 1},
    {"ATRIO.SET_NLS_PARAMETERS", "ORA_SET_NLS_PARAMETERS", true, 0},
};

// Words that end an expression or a name list, so they are never taken for an alias.
const char *const kReserved[] = {
    "ALL", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CONNECT", "CROSS", "DESC", "DISTINCT", "ELSE", "END",
    "ESCAPE", "EXCEPT", "EXISTS", "FETCH", "FOR", "FROM", "FULL", "GROUP", "HAVING", "IN", "INNER", "INTERSECT",
    "INTO", "IS", "JOIN", "LEFT", "LIKE", "LIMIT", "MINUS", "MODEL", "NATURAL", "NOT", "NULL", "NULLS", "OFFSET",
    "ON", "OR", "ORDER", "OUTER", "OVER", "PARTITION", "PIVOT", "PRIOR", "RETURNING", "RIGHT", "SELECT", "SET",
    "START", "THEN", "UNION", "UNIQUE", "UNPIVOT", "USING", "VALUES", "WHEN", "WHERE", "WINDOW", "WITH",
};

// Expects a word already in upper case, since the comparison is exact: "from" would not be found.
bool isReserved(const QString &upper)
{
    for (const char *w : kReserved)
        if (upper == QLatin1String(w)) return true;
    return false;
}

// Oracle's reserved words: none of them may be a nonquoted name, alias or
// bind variable on the server, so none may be one here either.
const char *const kOracleReserved[] = {
    "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
    "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT",
    "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "GRANT",
    "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER",
    "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE",
    "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE",
    "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE",
    "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START",
    "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE",
    "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH",
};

// Also needs upper-case input. This list and kReserved overlap but neither contains the other:
// SELECT is in both, JOIN and CASE only in kReserved, DATE and ROWNUM only here. Name checks
// therefore consult both.
bool isOracleReserved(const QString &upper)
{
    for (const char *w : kOracleReserved)
        if (upper == QLatin1String(w)) return true;
    return false;
}

// The functions a statement may call: Oracle's, each registered on the
// connection or built into SQLite with Oracle's meaning. Any other name would
// run here and be refused by the server.
const char *const kOracleFunctions[] = {
    "AVG", "COUNT", "MAX", "MIN", "SUM", "ABS", "COALESCE", "NULLIF", "NVL", "DECODE",
    "TO_CHAR", "TO_DATE", "TO_NUMBER", "TRIM", "LTRIM", "RTRIM", "REPLACE", "TRANSLATE", "UPPER", "LOWER",
    "INITCAP", "SUBSTR", "LENGTH", "INSTR", "LPAD", "RPAD", "ROUND", "TRUNC", "MOD", "CEIL", "FLOOR",
    "GREATEST", "LEAST",
};

// Receives names that went through identName, so nvl arrives as NVL and matches, while a quoted
// "nvl" keeps its case and is refused. CAST is absent because nameExpr handles it before asking
// here.
bool isOracleFunction(const QString &upper)
{
    for (const char *f : kOracleFunctions)
        if (upper == QLatin1String(f)) return true;
    return false;
}

// A nonquoted word that Oracle reserves and that this parser does not stop
// at: where a name or an alias may stand, it can only be one taken wrongly.
bool isReservedName(const Token &t)
{
    // DATE satisfies this, SELECT does not because it is also in kReserved, and a quoted "DATE"
    // does not because its token kind differs.
    return t.kind == TokenKind::Identifier && isOracleReserved(t.text.toUpper()) && !isReserved(t.text.toUpper());
}

// Oracle limits identifiers (names, aliases, bind variables) to 30 bytes in
// the database's character set (AL32UTF8 here); a quoted one counts without
// its quotes.
constexpr int kMaxIdentifierBytes = 30;

// Gives the text whose length counts towards the identifier limit. Literals and operators yield an
// empty string, so they pass the limit whatever their size.
QString identifierText(const Token &t)
{
    switch (t.kind) {
    case TokenKind::Identifier: return t.text;
    case TokenKind::QuotedIdent: return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    case TokenKind::BindParam: {
        const QString name = t.paramName();
        // A bind variable's name may itself be quoted, and those quotes do not count either.
        return name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name;
    }
    default: return {};
    }
}

// Yields the name under which an identifier is compared: unquoted ones fold to upper case, quoted
// ones keep theirs. So emp, EMP and "EMP" are one name, and "emp" is another.
QString identName(const Token &t)
{
    if (t.kind == TokenKind::QuotedIdent) {
        // Drops the outer quotes first and then halves the doubled ones: "a""b" becomes a"b.
        QString s = t.text.mid(1, t.text.size() - 2);
        s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return s;
    }
    return t.text.toUpper();
}

// Matches unquoted words only, in any letter case, so a column quoted as "FROM" is never mistaken
// for the keyword.
bool isWordToken(const Token &t, const char *w)
{
    return t.kind == TokenKind::Identifier && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

// Accepts both token kinds because the parser does not care whether the tokenizer files a sign
// under operators or punctuation. A quote mark or literal with the same text does not match.
bool isOpToken(const Token &t, const char *o)
{
    return (t.kind == TokenKind::Operator || t.kind == TokenKind::Punct) && t.text == QLatin1String(o);
}

// Whether the token can stand as a table, column or alias name. Quoting lifts both reserved-word
// lists; an unquoted word has to be absent from both. This is what stops an optional alias from
// swallowing a following WHERE or LEFT.
bool isName(const Token &t)
{
    return t.kind == TokenKind::QuotedIdent
        || (t.kind == TokenKind::Identifier && !isReserved(t.text.toUpper()) && !isOracleReserved(t.text.toUpper()));
}

// Recursive-descent parser over the code tokens of one statement, with
// Oracle's operator precedence (embedded engine layer).
class Parser {
public:
    // Keeps a reference, so the statement must outlive the parser, and its token and code lists
    // must be filled beforehand.
    explicit Parser(ParsedStatement &s) : m_s(s) {}

    // Runs the checks that concern the whole statement, picks a parsing method by the first word,
    // and finally insists that no code token is left over. Returns the root node, which the
    // statement's arena holds.
    Node *statement()
    {
        // Checked up front for every token, so the grammar methods need not care about length. The
        // limit is in UTF-8 bytes, not letters: DESCRIÇÃO has 9 letters but takes 11 bytes.
        // Setting m_pos makes error() quote the offending name.
        for (int i = 0; i < count(); ++i) {
            const QString name = identifierText(m_s.token(i));
            if (name.toUtf8().size() > kMaxIdentifierBytes) {
                m_pos = i;
                error(QStringLiteral("ORA-00972: o identificador é muito longo"));
            }
        }
        // Looks at code tokens only, so ( + ) with blanks inside is found as well. Catching it
        // here gives a message that suggests LEFT JOIN; the expression parser would only report a
        // missing operand.
        for (int i = 0; i + 2 < count(); ++i) {
            if (m_s.token(i).isOp(u"(") && m_s.token(i + 1).isOp(u"+") && m_s.token(i + 2).isOp(u")"))
                unsupported(QStringLiteral("junção externa com (+); use LEFT JOIN"));
        }
        if (eof()) error(QStringLiteral("ORA-00900: instrução SQL inválida"));
        Node *root = nullptr;
        if (word("BEGIN")) {
            root = block();
        } else if (word("SET") && word("ROLE", 1)) {
            root = setRole();
        } else if (word("ALTER") && word("SESSION", 1)) {
            // ALTER SESSION has to be tested before the list of known but unsupported statements
            // below, which contains ALTER.
            root = alterSession();
        } else if (word("SELECT") || word("WITH") || op("(")) {
            root = make(NodeKind::Select);
            root->query = query();
            add(root, root->query);
        } else if (word("INSERT") || word("UPDATE") || word("DELETE")) {
            root = dml();
        } else if (tok().kind == TokenKind::Identifier) {
            // Real Oracle statements that are not handled get ORA-03001, which tells the caller
            // the SQL is valid but unavailable here. A word outside this list gets ORA-00900.
            static const char *const known[] = {"DECLARE", "MERGE", "CREATE", "DROP", "ALTER", "TRUNCATE", "GRANT",
                                                "REVOKE", "COMMIT", "ROLLBACK", "SAVEPOINT", "LOCK", "CALL", "EXPLAIN"};
            for (const char *k : known)
                if (word(k)) unsupported(QStringLiteral("instrução %1").arg(tok().text.toUpper()));
            error(QStringLiteral("ORA-00900: instrução SQL inválida"));
        } else {
            error(QStringLiteral("ORA-00900: instrução SQL inválida"));
        }
        // Each statement method stops at the first token it cannot use, so leftovers show up here.
        // A semicolon after a plain SELECT is an error, as it is for Oracle's server; a PL/SQL
        // block takes its own final semicolon in block().
        if (!eof()) {
            if (op(";")) error(QStringLiteral("ORA-00911: caractere inválido"));
            error(QStringLiteral("ORA-00933: comando SQL não encerrado adequadamente"));
        }
        return root;
    }

private:
    ParsedStatement &m_s;
    // Position in the list of code tokens, not in the full token list, which also holds blanks and
    // comments. Lookahead by k therefore skips those.
    int m_pos = 0;

    int count() const { return int(m_s.code.size()); }
    bool eof() const { return m_pos >= count(); }
    // Past the end it returns an empty Whitespace token, which no word, operator or name test
    // matches. That lets the grammar look ahead freely without checking the bounds each time.
    const Token &tok(int k = 0) const
    {
        static const Token end{TokenKind::Whitespace, 0, 0, QString()};
        const int i = m_pos + k;
        return i < count() ? m_s.token(i) : end;
    }
    bool word(const char *w, int k = 0) const { return isWordToken(tok(k), w); }
    bool op(const char *o, int k = 0) const { return isOpToken(tok(k), o); }

    // The tree links nodes by plain pointers into the arena, so the arena's container must keep
    // its elements in place while it grows. Nobody deletes a node on its own.
    Node *make(NodeKind k)
    {
        m_s.arena.emplace_back();
        Node *n = &m_s.arena.back();
        n->kind = k;
        return n;
    }
    // Widens the node's token range to cover another one: 3 to 5 joined with 1 to 4 becomes 1 to
    // 5. A negative first marks a range without tokens and changes nothing.
    static void extend(Node *n, int first, int last)
    {
        if (first < 0) return;
        if (n->first < 0 || first < n->first) n->first = first;
        if (last > n->last) n->last = last;
    }
    // Consumes the current token into the node and returns its index, which is never negative. The
    // loops rely on that: in op(",") && take(n) >= 0 the second half is always true and is there
    // only to consume the comma before the next turn.
    int take(Node *n)
    {
        if (eof()) error(QStringLiteral("ORA-00921: fim inesperado do comando SQL"));
        n->parts.push_back({m_pos, nullptr});
        extend(n, m_pos, m_pos);
        return m_pos++;
    }
    // Copies the child's range at this moment, so a child must have taken all its tokens before it
    // is added. Calls to add and take must follow source order, because parts is the record of
    // that order.
    void add(Node *n, Node *child)
    {
        n->parts.push_back({-1, child});
        extend(n, child->first, child->last);
    }
    void expectWord(Node *n, const char *w, const QString &message)
    {
        if (!word(w)) error(message);
        take(n);
    }
    void expectClose(Node *n)
    {
        if (!op(")")) error(QStringLiteral("ORA-00907: parêntese direito ausente"));
        take(n);
    }

    // Adds the place of the failure to the message, taken from the current token. Call it before
    // consuming the token that is at fault, or the message quotes the next one.
    [[noreturn]] void error(const QString &message) const
    {
        const QString where = eof() ? QStringLiteral(" (no fim da instrução)")
                                    : QStringLiteral(" (perto de \"%1\")").arg(tok().text);
        throw data::DbError(message + where);
    }
    // Refuses valid Oracle syntax that the engine lacks. It is static and gives no position; the
    // text passed in has to name the construct.
    [[noreturn]] static void unsupported(const QString &what)
    {
        throw data::DbError(QStringLiteral("ORA-03001: recurso não implementado no banco embutido: %1").arg(what));
    }

    // name { . name }
    QStringList dottedName(Node *n)
    {
        // Collects the parts of a name such as SCHEMA.TABLE.COLUMN, each normalized by identName,
        // and takes the tokens into the caller's node.
        QStringList path;
        // Tested before isName, which would also refuse the word, so that DATE used as a column
        // reports an invalid identifier instead of a missing expression.
        if (isReservedName(tok())) invalidName();
        if (!isName(tok())) error(QStringLiteral("ORA-00936: expressão ausente"));
        path << identName(m_s.token(take(n)));
        // The dot is consumed only when a word that could be a name follows. A reserved word is
        // let into the loop on purpose, so that t.DATE is reported as an invalid identifier while
        // t.ROWID passes.
        while (op(".") && (isName(tok(1)) || isReservedName(tok(1)))) {
            take(n);
            // A table's ROWID is a pseudo-column, the one reserved word that names a column.
            if (isReservedName(tok()) && !tok().isWord(u"ROWID")) invalidName();
            path << identName(m_s.token(take(n)));
        }
        return path;
    }

    [[noreturn]] void invalidName() const
    {
        error(QStringLiteral("ORA-00904: \"%1\": identificador inválido").arg(tok().text.toUpper()));
    }

    // ---------------------------------------------------------------- statements

    Node *block()
    {
        // Handles blocks made of procedure calls and NULL statements, nothing else. The node's
        // parts hold every token, while args holds just the calls in the order in which they are
        // to run.
        Node *b = make(NodeKind::PlsqlBlock);
        take(b);
        while (!word("END")) {
            if (eof()) error(QStringLiteral("PLS-00103: fim do bloco PL/SQL não encontrado"));
            // NULL; does nothing, so both tokens are taken and no call is recorded. It needs its
            // own test because NULL is reserved and would fail the name check below.
            if (word("NULL") && op(";", 1)) {
                take(b);
                take(b);
                continue;
            }
            if (!isName(tok())) unsupported(QStringLiteral("bloco PL/SQL que não seja uma chamada de procedimento"));
            Node *r = make(NodeKind::Routine);
            r->path = dottedName(r);
            r->routine = findRoutine(r->path);
            const QString name = r->path.join(u'.');
            if (!r->routine) {
                // An assignment such as x := 1 also starts with a name that is no routine. It is
                // reported as unsupported, so that the undeclared-identifier error is kept for
                // calls.
                if (op(":=") || op("=")) unsupported(QStringLiteral("bloco PL/SQL que não seja uma chamada de procedimento"));
                error(QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(name));
            }
            if (!r->routine->procedure)
                error(QStringLiteral("PLS-00221: '%1' não é um procedimento ou não está definido").arg(name));
            // Parentheses are optional, as in PL/SQL. The count check runs in both cases, so
            // ATRIO.SET_NLS_PARAMETERS; and ATRIO.SET_NLS_PARAMETERS(); both pass, while
            // ATRIO.PKG_ATRIO.SET_EMPRESA; fails with PLS-00306 for its missing argument.
            if (op("(")) callArguments(r);
            checkArgumentCount(r);
            add(b, r);
            b->args.push_back(r);
            if (!op(";")) error(QStringLiteral("PLS-00103: símbolo ';' esperado"));
            take(b);
        }
        take(b);
        // A block may repeat its label after END; one unquoted word is accepted and not compared
        // with anything.
        if (tok().kind == TokenKind::Identifier && !word("END")) take(b);
        if (!op(";")) error(QStringLiteral("PLS-00103: símbolo ';' esperado"));
        take(b);
        // Tolerates the slash that SQL scripts put after a block.
        if (op("/")) take(b);
        return b;
    }

    Node *setRole()
    {
        // The node carries the role in name and the password in text. SET ROLE NONE sets flag and
        // leaves the name unset, and a role without IDENTIFIED BY leaves the text unset.
        Node *r = make(NodeKind::SetRole);
        take(r);
        take(r);
        if (word("NONE")) {
            take(r);
            r->flag = true;
            return r;
        }
        // Comes before the name check, since ALL is a reserved word and would otherwise be
        // reported as an invalid statement.
        if (word("ALL")) unsupported(QStringLiteral("SET ROLE ALL"));
        if (!isName(tok())) error(QStringLiteral("ORA-00900: instrução SQL inválida"));
        r->name = identName(m_s.token(take(r)));
        if (word("IDENTIFIED")) {
            take(r);
            expectWord(r, "BY", QStringLiteral("ORA-00905: palavra-chave ausente"));
            // Tested before take, which would answer a missing password at the end of the
            // statement with the general ORA-00921.
            if (eof() || tok().kind == TokenKind::String || op(";") || op(","))
                error(QStringLiteral("ORA-00988: senha ausente ou inválida"));
            // As in Oracle, a password that is not a plain name (one that starts
            // with a digit, say) must be quoted; letter case counts either way.
            const Token &t = m_s.token(take(r));
            // An unquoted password uses the token's raw text, because identName would fold it to
            // upper case and change it. For a quoted one identName removes the quotes and keeps
            // the case.
            if (t.kind == TokenKind::QuotedIdent) r->text = identName(t);
            else if (t.kind == TokenKind::Identifier && t.text.front().isLetter()) r->text = t.text;
            else error(QStringLiteral("ORA-00988: senha ausente ou inválida"));
        }
        if (op(",")) unsupported(QStringLiteral("várias funções num só SET ROLE"));
        return r;
    }

    // ALTER SESSION SET TIME_ZONE = 'zone': the only session setting the module changes.
    Node *alterSession()
    {
        Node *a = make(NodeKind::AlterSession);
        take(a);
        take(a);
        expectWord(a, "SET", QStringLiteral("ORA-00922: opção ausente ou inválida"));
        if (!word("TIME_ZONE")) unsupported(QStringLiteral("ALTER SESSION SET %1").arg(tok().text.toUpper()));
        take(a);
        if (!op("=")) error(QStringLiteral("ORA-00922: opção ausente ou inválida"));
        take(a);
        if (tok().kind != TokenKind::String) error(QStringLiteral("ORA-00922: opção ausente ou inválida"));
        // Strips the outer quotes and halves doubled ones inside. The zone's form is not examined
        // here; any string literal is accepted as far as the grammar goes.
        const QString quoted = m_s.token(take(a)).text;
        a->text = quoted.mid(1, quoted.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        return a;
    }

    Node *dml()
    {
        // One node kind serves INSERT, UPDATE and DELETE; the first token tells them apart.
        // sources holds the single target table, and query is set only for an INSERT that reads
        // from a query.
        Node *d = make(NodeKind::Dml);
        if (word("INSERT")) {
            take(d);
            if (word("ALL") || word("FIRST")) unsupported(QStringLiteral("INSERT em várias tabelas"));
            expectWord(d, "INTO", QStringLiteral("ORA-00925: palavra-chave INTO ausente"));
            Node *t = dmlTarget();
            add(d, t);
            d->sources.push_back(t);
            if (op("(")) {
                take(d);
                do {
                    if (!isName(tok())) error(QStringLiteral("ORA-00904: identificador inválido"));
                    take(d);
                } while (op(",") && take(d) >= 0);
                expectClose(d);
            }
            if (word("VALUES")) {
                take(d);
                if (!op("(")) error(QStringLiteral("ORA-00906: parêntese esquerdo ausente"));
                take(d);
                do {
                    add(d, expr());
                } while (op(",") && take(d) >= 0);
                expectClose(d);
            } else if (word("SELECT") || word("WITH") || op("(")) {
                Node *q = query();
                add(d, q);
                d->query = q;
            } else {
                error(QStringLiteral("ORA-00926: palavra-chave VALUES ausente"));
            }
        } else if (word("UPDATE")) {
            take(d);
            Node *t = dmlTarget();
            add(d, t);
            d->sources.push_back(t);
            expectWord(d, "SET", QStringLiteral("ORA-00971: palavra-chave SET ausente"));
            do {
                if (op("(")) unsupported(QStringLiteral("UPDATE de várias colunas por subconsulta"));
                if (!isName(tok())) error(QStringLiteral("ORA-00904: identificador inválido"));
                // SQLite takes only bare column names on the left side of SET, so a qualified one
                // is refused here with a clear message.
                if (op(".", 1)) unsupported(QStringLiteral("coluna qualificada no SET de um UPDATE"));
                take(d);
                if (!op("=")) error(QStringLiteral("ORA-00927: sinal de igualdade ausente"));
                take(d);
                add(d, expr());
            } while (op(",") && take(d) >= 0);
            if (word("WHERE")) {
                take(d);
                add(d, expr());
            }
        } else {
            take(d);
            // Oracle allows DELETE t without FROM. In that case the node holds no FROM token and
            // the target directly follows DELETE in its parts.
            if (word("FROM")) take(d);
            Node *t = dmlTarget();
            add(d, t);
            d->sources.push_back(t);
            if (word("WHERE")) {
                take(d);
                add(d, expr());
            }
        }
        if (word("RETURNING") || word("LOG")) unsupported(QStringLiteral("RETURNING / LOG ERRORS"));
        return d;
    }

    // ---------------------------------------------------------------- queries

    Node *query()
    {
        // Builds a whole query: optional WITH, the terms and an optional ORDER BY. Named
        // subqueries are kept in ctes with their normalized names, and may contain a WITH of their
        // own since they are parsed by this same method.
        Node *q = make(NodeKind::Query);
        if (word("WITH")) {
            take(q);
            do {
                if (!isName(tok())) error(QStringLiteral("ORA-00903: nome de tabela inválido"));
                const QString name = identName(m_s.token(take(q)));
                if (op("(")) unsupported(QStringLiteral("lista de colunas numa cláusula WITH"));
                expectWord(q, "AS", QStringLiteral("ORA-00905: palavra-chave ausente"));
                if (!op("(")) error(QStringLiteral("ORA-00906: parêntese esquerdo ausente"));
                take(q);
                Node *sub = query();
                add(q, sub);
                expectClose(q);
                q->ctes.push_back({name, sub});
            } while (op(",") && take(q) >= 0);
        }
        // Terms joined by UNION, INTERSECT and MINUS form a flat list in args, read from left to
        // right with no precedence between the operators. The operators themselves remain as
        // tokens in parts.
        Node *t = queryTerm();
        add(q, t);
        q->args.push_back(t);
        for (;;) {
            if (word("UNION")) {
                take(q);
                if (word("ALL")) take(q);
            } else if (word("INTERSECT") || word("MINUS") || word("EXCEPT")) {
                take(q);
            } else {
                break;
            }
            t = queryTerm();
            add(q, t);
            q->args.push_back(t);
        }
        // ORDER BY is read after the last term, so it belongs to the combined result. selectCore
        // leaves it alone, and a term with its own ordering needs parentheses.
        if (word("ORDER")) {
            q->orderBy = orderBy();
            add(q, q->orderBy);
        }
        if (word("FOR")) unsupported(QStringLiteral("FOR UPDATE"));
        if (word("FETCH") || word("OFFSET")) unsupported(QStringLiteral("FETCH / OFFSET"));
        return q;
    }

    Node *queryTerm()
    {
        if (op("(")) {
            Node *p = make(NodeKind::ParenQuery);
            take(p);
            p->query = query();
            add(p, p->query);
            expectClose(p);
            return p;
        }
        if (!word("SELECT")) error(QStringLiteral("ORA-00928: palavra-chave SELECT ausente"));
        return selectCore();
    }

    Node *selectCore()
    {
        // Parses one SELECT up to HAVING. The select items go to args and the FROM items to
        // sources; conditions and grouping expressions are reachable through parts only.
        Node *c = make(NodeKind::SelectCore);
        take(c);
        // UNIQUE is Oracle's synonym for DISTINCT and SQLite does not accept it there, so only
        // that token's index is remembered in extraToken.
        if (word("DISTINCT") || word("ALL")) take(c);
        else if (word("UNIQUE")) c->extraToken = take(c);
        do {
            Node *item = selectItem();
            add(c, item);
            c->args.push_back(item);
        } while (op(",") && take(c) >= 0);
        if (word("INTO")) unsupported(QStringLiteral("SELECT ... INTO"));
        // FROM is mandatory, as in classic Oracle: SELECT 1 alone is refused although SQLite would
        // run it, and needs FROM DUAL.
        if (!word("FROM")) error(QStringLiteral("ORA-00923: palavra-chave FROM não localizada onde esperada"));
        take(c);
        do {
            Node *f = fromItem();
            add(c, f);
            c->sources.push_back(f);
        } while (op(",") && take(c) >= 0);
        if (word("WHERE")) {
            take(c);
            add(c, expr());
        }
        if (word("START") || word("CONNECT")) unsupported(QStringLiteral("consulta hierárquica (CONNECT BY)"));
        if (word("GROUP")) {
            take(c);
            expectWord(c, "BY", QStringLiteral("ORA-00924: palavra-chave BY ausente"));
            do {
                if (word("ROLLUP") || word("CUBE") || word("GROUPING"))
                    unsupported(QStringLiteral("ROLLUP / CUBE / GROUPING SETS"));
                add(c, expr());
            } while (op(",") && take(c) >= 0);
        }
        if (word("HAVING")) {
            take(c);
            add(c, expr());
        }
        if (word("MODEL") || word("PIVOT") || word("UNPIVOT")) unsupported(QStringLiteral("MODEL / PIVOT"));
        return c;
    }

    Node *selectItem()
    {
        Node *item = make(NodeKind::SelectItem);
        // Looks ahead over name and dot pairs without consuming them, to tell s.t.* from an
        // expression. For s.t.* k goes 0, 2, 4 and finds the star at 4. For a.b * 2 it stops at 2,
        // on b, so the star stays a multiplication.
        int k = 0;
        while (isName(tok(k)) && op(".", k + 1)) k += 2;
        if (op("*", k)) {
            Node *star = make(NodeKind::Star);
            for (int i = 0; i < k; i += 2) {
                star->path << identName(m_s.token(take(star)));
                take(star);
            }
            take(star);
            add(item, star);
            item->expr = star;
            return item;
        }
        item->expr = expr();
        add(item, item->expr);
        if (word("AS")) {
            take(item);
            if (!isName(tok())) error(QStringLiteral("ORA-00923: palavra-chave FROM não localizada onde esperada"));
        }
        // Without this test a reserved word after the expression, as in SELECT a DATE FROM t,
        // would just look like an item without an alias.
        if (isReservedName(tok())) error(QStringLiteral("ORA-00923: palavra-chave FROM não localizada onde esperada"));
        if (isName(tok())) {
            // opToken locates the alias in the text and name holds its normalized form. The flag
            // marks a quoted alias, whose letter case has to be kept.
            item->opToken = take(item);
            item->name = identName(m_s.token(item->opToken));
            item->flag = m_s.token(item->opToken).kind == TokenKind::QuotedIdent;
        }
        return item;
    }

    Node *fromItem()
    {
        // Joins associate to the left: in a JOIN b JOIN c the first join becomes the left operand
        // of the second. A lone table is returned as it is, without a join node around it.
        Node *left = tableFactor();
        for (;;) {
            if (word("OUTER") && word("APPLY", 1)) unsupported(QStringLiteral("OUTER APPLY"));
            if (word("CROSS") && word("APPLY", 1)) unsupported(QStringLiteral("CROSS APPLY"));
            // Counts the words before JOIN without consuming them: 0 for a plain JOIN, 2 for LEFT
            // OUTER JOIN. The loop further down then takes k + 1 tokens, JOIN included.
            int k = 0;
            if (word("NATURAL")) ++k;
            if (word("INNER", k) || word("CROSS", k)) {
                ++k;
            } else if (word("LEFT", k) || word("RIGHT", k) || word("FULL", k)) {
                ++k;
                if (word("OUTER", k)) ++k;
            }
            if (!word("JOIN", k)) {
                // With no such word the table list simply ends here. Once LEFT or CROSS was seen,
                // though, JOIN has to follow.
                if (k > 0) error(QStringLiteral("ORA-00905: palavra-chave ausente"));
                break;
            }
            Node *j = make(NodeKind::Join);
            add(j, left);
            for (int i = 0; i <= k; ++i) take(j);
            Node *right = tableFactor();
            add(j, right);
            j->args = {left, right};
            if (word("ON")) {
                take(j);
                add(j, expr());
            } else if (word("USING")) {
                take(j);
                if (!op("(")) error(QStringLiteral("ORA-00906: parêntese esquerdo ausente"));
                take(j);
                do {
                    if (!isName(tok())) error(QStringLiteral("ORA-00904: identificador inválido"));
                    take(j);
                } while (op(",") && take(j) >= 0);
                expectClose(j);
            }
            left = j;
        }
        return left;
    }

    Node *tableFactor()
    {
        // SELECT or WITH after the parenthesis makes it a derived table, which may have an alias.
        // Otherwise the parentheses group a join; a doubled one, as in ((SELECT ...)), reaches the
        // derived table on the inner round.
        if (op("(")) {
            if (word("SELECT", 1) || word("WITH", 1)) {
                Node *d = make(NodeKind::DerivedTable);
                take(d);
                d->query = query();
                add(d, d->query);
                expectClose(d);
                alias(d);
                return d;
            }
            Node *p = make(NodeKind::ParenJoin);
            take(p);
            Node *inner = fromItem();
            add(p, inner);
            p->args = {inner};
            expectClose(p);
            return p;
        }
        if ((word("TABLE") || word("LATERAL")) && op("(", 1)) unsupported(QStringLiteral("TABLE() / LATERAL"));
        return tableRef();
    }

    Node *dmlTarget()
    {
        Node *t = tableRef();
        t->flag = true;  // SQLite wants AS before the alias of a DML target
        return t;
    }

    Node *tableRef()
    {
        Node *t = make(NodeKind::TableRef);
        if (!isName(tok())) error(QStringLiteral("ORA-00903: nome de tabela inválido"));
        t->path = dottedName(t);
        // The server's own tables (users, roles, permissions) do not exist for sessions.
        const QString table = t->path.last();
        // MAIN is SQLite's name for the connection's main database, so MAIN.X and X mean the same
        // table and both are refused. The answer is the ordinary "does not exist" error.
        if ((t->path.size() == 1 || (t->path.size() == 2 && t->path[0] == u"MAIN"))
            && (table == QLatin1String(kUsersTable) || table == QLatin1String(kRolesTable)
                || table == QLatin1String(kUserCompaniesTable)))
            throw data::DbError(QStringLiteral("ORA-00942: a tabela ou view não existe (%1)").arg(t->path.join(u'.')));
        if (op("@")) unsupported(QStringLiteral("database link"));
        // These tests have to precede alias: it rejects any AS with a syntax error, and it would
        // take SAMPLE, which is on neither reserved list, for the table's alias.
        if (word("PARTITION") || word("SAMPLE") || (word("AS") && word("OF", 1)))
            unsupported(QStringLiteral("PARTITION / SAMPLE / AS OF"));
        alias(t);
        return t;
    }

    // Oracle takes no AS before a table's alias, nor a reserved word as one.
    void alias(Node *n)
    {
        if (word("AS") || isReservedName(tok())) error(QStringLiteral("ORA-00933: comando SQL não encerrado adequadamente"));
        if (isName(tok())) {
            n->opToken = take(n);
            n->name = identName(m_s.token(n->opToken));
        }
    }

    Node *orderBy()
    {
        // Shared by queries and analytic windows. Each term is a node of its own, with flag set
        // for DESC.
        Node *ob = make(NodeKind::OrderBy);
        take(ob);
        if (word("SIBLINGS")) unsupported(QStringLiteral("ORDER SIBLINGS BY"));
        expectWord(ob, "BY", QStringLiteral("ORA-00924: palavra-chave BY ausente"));
        do {
            Node *t = make(NodeKind::OrderTerm);
            t->expr = expr();
            add(t, t->expr);
            if (word("ASC")) {
                take(t);
            } else if (word("DESC")) {
                take(t);
                t->flag = true;
            }
            // Oracle sorts nulls last in ascending order and SQLite sorts them first, so it
            // matters whether the statement chose a placement itself. Here extraToken is a mere
            // yes mark, not a token index as it is in a SelectCore.
            if (word("NULLS")) {
                take(t);
                if (!word("FIRST") && !word("LAST")) error(QStringLiteral("ORA-00905: palavra-chave ausente"));
                take(t);
                t->extraToken = 1;
            }
            add(ob, t);
            ob->args.push_back(t);
        } while (op(",") && take(ob) >= 0);
        return ob;
    }

    // ---------------------------------------------------------------- expressions

    Node *expr() { return orExpr(); }

    Node *binary(NodeKind kind, Node *left, Node *(Parser::*next)())
    {
        // Builds one operator node around an operand that is already parsed. The current token
        // must be the operator, and next is the method of the tighter level, which is what makes
        // repeated operators group to the left.
        Node *b = make(kind);
        add(b, left);
        b->opToken = take(b);
        Node *right = (this->*next)();
        add(b, right);
        b->args = {left, right};
        return b;
    }

    Node *orExpr()
    {
        // Lowest level of precedence. As operands come from andExpr, a OR b AND c groups as a OR
        // (b AND c).
        Node *l = andExpr();
        while (word("OR")) l = binary(NodeKind::Binary, l, &Parser::andExpr);
        return l;
    }

    Node *andExpr()
    {
        Node *l = notExpr();
        while (word("AND")) l = binary(NodeKind::Binary, l, &Parser::notExpr);
        return l;
    }

    Node *notExpr()
    {
        // NOT sits above the comparisons, so NOT a = b means NOT (a = b). The recursion allows NOT
        // NOT a.
        if (word("NOT")) {
            Node *u = make(NodeKind::Unary);
            u->opToken = take(u);
            Node *e = notExpr();
            add(u, e);
            u->args = {e};
            return u;
        }
        return predicate();
    }

    static bool isComparison(const Token &t)
    {
        static const char *const ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char *o : ops)
            if (isOpToken(t, o)) return true;
        return false;
    }

    Node *predicate()
    {
        if (word("EXISTS")) {
            Node *p = make(NodeKind::Predicate);
            take(p);
            if (!op("(") || !(word("SELECT", 1) || word("WITH", 1))) error(QStringLiteral("ORA-00928: palavra-chave SELECT ausente"));
            add(p, listOrSubquery());
            return p;
        }
        // Operands are additive expressions, one level below the comparisons. Hence a = b = c is
        // not chained: the second sign stays unread and the caller rejects it.
        Node *l = additive();
        if (isComparison(tok())) {
            Node *b = make(NodeKind::Binary);
            add(b, l);
            b->opToken = take(b);
            if (word("ANY") || word("ALL") || word("SOME")) unsupported(QStringLiteral("comparação com ANY / ALL / SOME"));
            Node *r = additive();
            add(b, r);
            b->args = {l, r};
            // ROWNUM = 0 gets a kind of its own, being a condition no row can meet, as Oracle
            // numbers rows from 1. Only this exact form counts: unquoted and unqualified ROWNUM on
            // the left, and the literal written as 0. Both 0 = ROWNUM and ROWNUM = 0.0 remain
            // ordinary comparisons.
            if (l->kind == NodeKind::ColumnRef && l->path == QStringList{QStringLiteral("ROWNUM")}
                && m_s.token(l->first).kind == TokenKind::Identifier && m_s.token(b->opToken).text == u"="
                && r->kind == NodeKind::NumberLit && m_s.token(r->first).text == u"0")
                b->kind = NodeKind::RownumZero;
            return b;
        }
        // A NOT after the operand shifts the lookahead by one, so x IN and x NOT IN share the code
        // below. It is consumed only once the word after it is known to fit.
        const int k = word("NOT") ? 1 : 0;
        if (k == 0 && word("IS")) {
            Node *p = make(NodeKind::Predicate);
            add(p, l);
            take(p);
            if (word("NOT")) take(p);
            if (!word("NULL")) unsupported(QStringLiteral("IS %1").arg(tok().text.toUpper()));
            take(p);
            p->args = {l};
            return p;
        }
        if (word("LIKE", k) || word("BETWEEN", k) || word("IN", k)) {
            Node *p = make(NodeKind::Predicate);
            add(p, l);
            const bool like = word("LIKE", k), between = word("BETWEEN", k);
            for (int i = 0; i <= k; ++i) take(p);
            if (like) {
                add(p, additive());
                if (word("ESCAPE")) {
                    take(p);
                    add(p, additive());
                }
            } else if (between) {
                // The bounds are read with additive, which stops at AND. Had expr been used, x
                // BETWEEN 1 AND 5 would lose its own AND to the logical operator.
                add(p, additive());
                expectWord(p, "AND", QStringLiteral("ORA-00905: palavra-chave ausente"));
                add(p, additive());
            } else {
                if (!op("(")) error(QStringLiteral("ORA-00906: parêntese esquerdo ausente"));
                add(p, listOrSubquery());
            }
            p->args = {l};
            return p;
        }
        if (word("LIKEC", k) || word("LIKE2", k) || word("LIKE4", k)) unsupported(QStringLiteral("LIKEC / LIKE2 / LIKE4"));
        if (k == 1) error(QStringLiteral("ORA-00920: operador relacional inválido"));
        return l;
    }

    Node *listOrSubquery()
    {
        // The caller must already have seen the opening parenthesis. An empty list, IN (), fails
        // in expr with a missing expression.
        if (word("SELECT", 1) || word("WITH", 1)) {
            Node *s = make(NodeKind::Subquery);
            take(s);
            s->query = query();
            add(s, s->query);
            expectClose(s);
            return s;
        }
        Node *list = make(NodeKind::ExprList);
        take(list);
        do {
            Node *e = expr();
            add(list, e);
            list->args.push_back(e);
        } while (op(",") && take(list) >= 0);
        expectClose(list);
        return list;
    }

    Node *additive()
    {
        Node *l = multiplicative();
        while (op("+") || op("-") || op("||")) {
            if (op("||")) {
                Node *c = l;
                // A chain of || becomes one node: a || b || c has three args instead of two nested
                // pairs. A parenthesized (a || b) is a Paren node, so it starts a new chain rather
                // than being extended.
                if (l->kind != NodeKind::Concat) {
                    c = make(NodeKind::Concat);
                    add(c, l);
                    c->args.push_back(l);
                }
                take(c);
                Node *r = multiplicative();
                add(c, r);
                c->args.push_back(r);
                l = c;
            } else {
                l = binary(NodeKind::Binary, l, &Parser::multiplicative);
            }
        }
        return l;
    }

    Node *multiplicative()
    {
        Node *l = unary();
        // Division has its own node kind because the engines differ: 1/2 is 0.5 in Oracle, while
        // SQLite divides integers to 0.
        while (op("*") || op("/"))
            l = binary(op("/") ? NodeKind::Division : NodeKind::Binary, l, &Parser::unary);
        return l;
    }

    Node *unary()
    {
        // A sign binds tighter than * and /, so -a * b is (-a) * b. Recursion permits repeated
        // signs.
        if (op("+") || op("-")) {
            Node *u = make(NodeKind::Unary);
            u->opToken = take(u);
            Node *e = unary();
            add(u, e);
            u->args = {e};
            return u;
        }
        if (word("PRIOR")) unsupported(QStringLiteral("PRIOR"));
        return primary();
    }

    Node *leaf(NodeKind k)
    {
        Node *n = make(k);
        take(n);
        return n;
    }

    Node *primary()
    {
        const Token &t = tok();
        switch (t.kind) {
        case TokenKind::Number:
            return leaf(NodeKind::NumberLit);
        case TokenKind::String:
            // Oracle treats '' as NULL and SQLite does not, so the empty literal is told apart
            // from other strings.
            return leaf(t.text == u"''" ? NodeKind::EmptyString : NodeKind::StringLit);
        case TokenKind::BindParam:
            if (isOracleReserved(t.paramName().toUpper()))
                error(QStringLiteral("ORA-01745: nome da variável de host/bind inválido"));
            return leaf(NodeKind::Bind);
        case TokenKind::Identifier:
        case TokenKind::QuotedIdent:
            return nameExpr();
        default:
            break;
        }
        if (op("(")) {
            if (word("SELECT", 1) || word("WITH", 1)) return listOrSubquery();
            Node *p = make(NodeKind::Paren);
            take(p);
            Node *e = expr();
            add(p, e);
            p->args.push_back(e);
            // A comma turns the parentheses into a list, which covers row values such as (a, b) IN
            // (...). With a single expression the node stays a Paren.
            while (op(",")) {
                p->kind = NodeKind::ExprList;
                take(p);
                e = expr();
                add(p, e);
                p->args.push_back(e);
            }
            expectClose(p);
            return p;
        }
        error(QStringLiteral("ORA-00936: expressão ausente"));
    }

    Node *dateLiteral(bool timestamp)
    {
        // Reads DATE '...' or TIMESTAMP '...' and stores one normalized form in text: DATE
        // '2024-3-5' gives 2024-03-05 00:00:00. The caller has checked that a string follows, so
        // both tokens exist.
        Node *d = make(NodeKind::DateLit);
        take(d);
        const QString raw = m_s.token(take(d)).text;
        const QString value = raw.mid(1, raw.size() - 2);
        static const QRegularExpression dateRe(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
        // Fractions of a second are accepted only when they are all zeros, as the stored form has
        // no place for others.
        static const QRegularExpression tsRe(
            QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{2}):(\\d{2})(\\.0*)?$"));
        const auto m = (timestamp ? tsRe : dateRe).match(value);
        if (!m.hasMatch()) error(QStringLiteral("ORA-01861: o literal não corresponde à string de formato"));
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time = timestamp ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
        // The patterns check the number of digits only; QDate and QTime refuse values like
        // 2024-02-30 or hour 25.
        if (!date.isValid() || !time.isValid()) error(QStringLiteral("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês"));
        d->text = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
        return d;
    }

    Node *nameExpr()
    {
        // Decides what a word in an expression stands for. The order matters: literals, CASE and
        // pseudo-columns come first, since dottedName would refuse several of them as reserved
        // words; then routines, columns and function calls.
        const Token &t = tok();
        if (t.kind == TokenKind::Identifier) {
            const QString up = t.text.toUpper();
            // Pseudo-columns count only when neither qualified nor called, so t.CURRENT_DATE is
            // read as a column of t.
            const bool plain = !op(".", 1) && !op("(", 1);
            if (up == u"NULL") return leaf(NodeKind::NullLit);
            if (up == u"CASE") return caseExpr();
            // DATE starts a literal only in front of a string. Otherwise it falls through to
            // dottedName, which reports it as an invalid identifier.
            if ((up == u"DATE" || up == u"TIMESTAMP") && tok(1).kind == TokenKind::String)
                return dateLiteral(up == u"TIMESTAMP");
            if (up == u"INTERVAL" && tok(1).kind == TokenKind::String) unsupported(QStringLiteral("INTERVAL"));
            if (plain && (up == u"SYSDATE" || up == u"CURRENT_DATE")) return leaf(NodeKind::Sysdate);
            if (plain && (up == u"SYSTIMESTAMP" || up == u"CURRENT_TIMESTAMP" || up == u"LOCALTIMESTAMP" || up == u"CURRENT_TIME"))
                unsupported(up);
            if (plain && up == u"USER") return leaf(NodeKind::User);
            if (plain && up == u"SESSIONTIMEZONE") return leaf(NodeKind::SessionTimeZone);
            if (plain && (up == u"ROWNUM" || up == u"ROWID")) {
                // Built by hand because dottedName refuses ROWNUM and ROWID at the start of a
                // name.
                Node *n = make(NodeKind::ColumnRef);
                n->path << up;
                take(n);
                return n;
            }
            if (plain && up == u"UID") unsupported(up);
            if (plain && (up == u"LEVEL" || up == u"CONNECT_BY_ROOT" || up == u"CONNECT_BY_ISLEAF"))
                unsupported(QStringLiteral("consulta hierárquica (%1)").arg(up));
            if (isReserved(up)) error(QStringLiteral("ORA-00936: expressão ausente"));
        }
        Node *n = make(NodeKind::ColumnRef);
        n->path = dottedName(n);
        const QString full = n->path.join(u'.');
        // Looked up before the test for a parenthesis, so a function without arguments, such as
        // ATRIO.PKG_ATRIO.GET_EMPRESA, is recognized without one too.
        if (const RoutineDef *r = findRoutine(n->path)) {
            n->kind = NodeKind::Routine;
            n->routine = r;
            if (r->procedure)
                error(QStringLiteral("PLS-00222: não existe nenhuma função com o nome '%1' neste escopo").arg(full));
            if (op("(")) callArguments(n);
            checkArgumentCount(n);
            return n;
        }
        if (!op("(")) return n;
        if (n->path.size() > 1) error(QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(full));
        if (n->path[0] == u"CAST") return castToDate(n);
        if (!isOracleFunction(n->path[0]))
            throw data::DbError(QStringLiteral("ORA-00904: \"%1\": identificador inválido").arg(n->path[0]));
        // From here on the node is a call: its name moves from path to name, and an empty path
        // shows that it is no column reference.
        n->kind = n->path[0] == u"DECODE" ? NodeKind::Decode : NodeKind::Call;
        n->name = n->path[0];
        n->path.clear();
        callArguments(n);
        // DECODE needs at least the value, one search value and one result.
        if (n->kind == NodeKind::Decode && n->args.size() < 3)
            error(QStringLiteral("ORA-00938: argumentos insuficientes para a função"));
        if (word("OVER")) add(n, window());
        if (word("KEEP") || (word("WITHIN") && word("GROUP", 1))) unsupported(QStringLiteral("KEEP / WITHIN GROUP"));
        return n;
    }

    // Dates only: SQLite's CAST neither rounds to a NUMBER's scale nor checks a
    // VARCHAR2's length.
    Node *castToDate(Node *n)
    {
        n->kind = NodeKind::CastDate;
        n->name = n->path[0];
        n->path.clear();
        take(n);  // (
        Node *a = expr();
        add(n, a);
        n->args.push_back(a);
        expectWord(n, "AS", QStringLiteral("ORA-00905: palavra-chave ausente"));
        if (!word("DATE") || op("(", 1)) unsupported(QStringLiteral("CAST (somente AS DATE)"));
        take(n);
        expectClose(n);
        return n;
    }

    void checkArgumentCount(Node *r)
    {
        // args is filled by callArguments, so this must run after it. A call without parentheses
        // counts as having none.
        if (int(r->args.size()) != r->routine->argCount)
            error(QStringLiteral("PLS-00306: número ou tipos de argumentos errados na chamada para '%1'")
                      .arg(QString::fromLatin1(r->routine->oracleName)));
    }

    void callArguments(Node *n)
    {
        take(n);  // (
        if (op(")")) {
            take(n);
            return;
        }
        // For COUNT(*), as for an empty pair of parentheses, args stays empty; the star is kept as
        // a token only.
        if (op("*") && op(")", 1)) {
            take(n);
            take(n);
            return;
        }
        if (word("DISTINCT") || word("ALL") || word("UNIQUE")) take(n);
        for (;;) {
            Node *a = expr();
            add(n, a);
            n->args.push_back(a);
            if (word("FROM") || word("USING")) unsupported(QStringLiteral("%1 com FROM / USING").arg(n->name));
            if (!op(",")) break;
            take(n);
        }
        expectClose(n);
    }

    Node *window()
    {
        // The window clause gets a Generic node: nothing but its parts describes it, while
        // partition expressions and ordering are still parsed as proper children.
        Node *w = make(NodeKind::Generic);
        take(w);
        if (!op("(")) error(QStringLiteral("ORA-00906: parêntese esquerdo ausente"));
        take(w);
        if (word("PARTITION")) {
            take(w);
            expectWord(w, "BY", QStringLiteral("ORA-00924: palavra-chave BY ausente"));
            do {
                add(w, expr());
            } while (op(",") && take(w) >= 0);
        }
        if (word("ORDER")) add(w, orderBy());
        if (word("ROWS") || word("RANGE")) {
            // The frame (UNBOUNDED PRECEDING, CURRENT ROW, n PRECEDING) passes as written.
            while (!eof() && !op(")")) take(w);
        }
        expectClose(w);
        return w;
    }

    Node *caseExpr()
    {
        Node *c = make(NodeKind::Case);
        take(c);
        // An expression before the first WHEN makes this the simple form, CASE x WHEN 1 THEN ...
        if (!word("WHEN")) add(c, expr());
        if (!word("WHEN")) error(QStringLiteral("ORA-00905: palavra-chave ausente"));
        while (word("WHEN")) {
            take(c);
            add(c, expr());
            expectWord(c, "THEN", QStringLiteral("ORA-00905: palavra-chave ausente"));
            Node *r = expr();
            add(c, r);
            // Only the results are put in args, including the one after ELSE; the selector and the
            // conditions are in parts. CASE x WHEN 1 THEN 'a' ELSE 'b' END has the args 'a' and
            // 'b'.
            c->args.push_back(r);
        }
        if (word("ELSE")) {
            take(c);
            Node *r = expr();
            add(c, r);
            c->args.push_back(r);
        }
        expectWord(c, "END", QStringLiteral("ORA-00905: palavra-chave ausente"));
        return c;
    }
};

} // namespace

const RoutineDef *findRoutine(const QStringList &path)
{
    // Upper-cases the whole path, quoted parts included. Returns null when nothing matches, and
    // otherwise a pointer into the constant table, which the caller must not free.
    const QString full = path.join(u'.').toUpper();
    for (const RoutineDef &r : kRoutines)
        if (full == QLatin1String(r.oracleName)) return &r;
    return nullptr;
}

QString ParsedStatement::leading(int codeIndex) const
{
    // Gives the blanks and comments in front of a code token. For the tokens SELECT, blank, a the
    // code list is 0 and 2, so leading(1) returns the blank at 1. The index has to lie within the
    // code list.
    const int from = codeIndex == 0 ? 0 : code[codeIndex - 1] + 1;
    QString s;
    for (int i = from; i < code[codeIndex]; ++i) s += tokens[i].text;
    return s;
}

QString ParsedStatement::trailing() const
{
    QString s;
    // Starts after the last code token; if the text has no code at all, the whole of it is
    // returned.
    for (int i = code.empty() ? 0 : code.back() + 1; i < tokens.size(); ++i) s += tokens[i].text;
    return s;
}

// Fills the token list and the code index before parsing, since the parser works from both. When
// it throws, root is not assigned, so use the tree only after a normal return.
void parseStatement(const QString &sql, ParsedStatement &out)
{
    out.tokens = data::tokenize(sql);
    out.code.clear();
    for (int i = 0; i < out.tokens.size(); ++i)
        if (out.tokens[i].isCode()) out.code.push_back(i);
    Parser p(out);
    out.root = p.statement();
}

} // namespace embedded_db
