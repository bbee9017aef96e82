#pragma once
// Parser of the Oracle SQL that the embedded engine accepts: queries (joins,
// inline views, UNION ALL, window sums, CASE, DECODE and CAST to DATE), simple INSERT, UPDATE
// and DELETE, PL/SQL call blocks, SET ROLE and ALTER SESSION SET TIME_ZONE. It builds a concrete syntax tree
// over the tokens of data::tokenize that keeps every token, so the rewriter
// can give back the text with comments, literals and quoted identifiers as they
// were. Forms it does not know are refused with an Oracle-like error.

#include "data/sql_lexer.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace embedded_db {

// Type of an expression as Oracle would describe it.
struct SqlType {
    enum Kind { Unknown, Null, Text, Number, Float, Date, Blob };
    Kind kind = Unknown;
    int precision = 0;  // declared NUMBER(p,s); 0 for a computed or unconstrained NUMBER
    int scale = 0;
    // Decimals a NUMBER holds exactly, as Oracle adds decimals: a declared
    // column its scale, a sum or difference the most of its operands, a product
    // their total, ROUND(x, n) n; -1 when it cannot tell (a quotient).
    int decimals = -1;
    static SqlType of(Kind k) { return SqlType{k, 0, 0}; }
    bool known() const { return kind != Unknown && kind != Null; }
};

// A server routine the statements may call, and the SQLite function standing for it.
struct RoutineDef {
    const char *oracleName;  // schema-qualified, upper case
    const char *sqliteName;
    bool procedure;
    int argCount;
};
const RoutineDef *findRoutine(const QStringList &path);

enum class NodeKind {
    // statements
    Select, PlsqlBlock, SetRole, AlterSession, Dml,
    // query structure
    Query,        // branches joined by set operators, optional ORDER BY
    ParenQuery,   // ( query )
    SelectCore,
    SelectItem,
    Star,         // * or qualifier.*
    TableRef,
    DerivedTable, // ( query ) alias
    Join,
    ParenJoin,
    OrderBy,
    OrderTerm,
    // expressions
    Binary,       // arithmetic + - *, AND, OR, comparisons
    Concat,       // a || b || c
    Division,
    Unary,
    Paren,
    ExprList,
    Subquery,
    Call,
    Decode,
    CastDate,     // CAST(expr AS DATE)
    Case,
    ColumnRef,
    NumberLit,
    StringLit,
    NullLit,
    EmptyString,  // '' is NULL in Oracle
    Bind,
    DateLit,      // DATE 'yyyy-mm-dd'
    Routine,
    Sysdate,
    User,
    SessionTimeZone,
    RownumZero,   // ROWNUM = 0
    Predicate,    // IS NULL, LIKE, BETWEEN, IN, EXISTS
    Generic,
};

// A node of the syntax tree: its tokens and children in text order, and what
// the rewriter and the typing pass need to know about it.
struct Node {
    // One element of the node's text: a code token or a child node, in order.
    struct Part {
        int token = -1;
        Node *child = nullptr;
    };

    NodeKind kind = NodeKind::Generic;
    std::vector<Part> parts;
    int first = -1;  // code-token range of the node
    int last = -1;

    std::vector<Node *> args;  // operands, arguments, select items, branches, terms...
    std::vector<Node *> sources;  // SelectCore: FROM items; Dml: target
    Node *query = nullptr;     // Select, ParenQuery, DerivedTable, Subquery: the query
    Node *orderBy = nullptr;   // Query
    Node *expr = nullptr;      // SelectItem, OrderTerm
    QStringList path;          // ColumnRef, TableRef, Star qualifier, Routine: names (upper case unless quoted)
    QString name;              // Call: upper-case function name; SelectItem, TableRef, DerivedTable: alias
    QString text;              // DateLit: canonical text; SetRole: password; AlterSession: time zone
    int opToken = -1;          // Binary/Division/Unary: operator; SelectItem/TableRef: alias token
    int extraToken = -1;       // SelectCore: UNIQUE token; OrderTerm: has NULLS
    bool flag = false;         // OrderTerm: DESC; SetRole: NONE; SelectItem: alias quoted
    const RoutineDef *routine = nullptr;
    std::vector<std::pair<QString, Node *>> ctes;  // Query: WITH name AS (query)
    SqlType type;              // filled by the typing pass
};

// A statement's tokens and its syntax tree, which owns the nodes.
struct ParsedStatement {
    QVector<data::Token> tokens;  // every token of the text
    std::vector<int> code;           // indices of the code tokens
    std::deque<Node> arena;
    Node *root = nullptr;

    const data::Token &token(int codeIndex) const { return tokens[code[codeIndex]]; }
    // Whitespace and comments before code token `codeIndex` (after the last one: trailing).
    QString leading(int codeIndex) const;
    QString trailing() const;
};

// Throws data::DbError for a statement the engine cannot run.
void parseStatement(const QString &sql, ParsedStatement &out);

} // namespace embedded_db
