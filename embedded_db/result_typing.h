#pragma once
// Static typing of the embedded engine's statements: every expression gets the
// type Oracle would give it (table columns their declared types, resolved
// through aliases, inline views and the schema; functions, literals, sums and
// unions after Oracle's rules). The rewriter uses it to turn dates into text the
// way Oracle does, and the data layer to type result columns that are
// expressions, also when a query returns no rows.

#include "data/field_types.h"
#include "sql_parser.h"

#include <vector>

namespace embedded_db {

// A declared column type: NUMBER(8) -> Number 8,0; NUMBER(12,2) -> Number 12,2;
// NUMBER -> computed Number; VARCHAR2(n), CHAR, CLOB -> Text; DATE -> Date; BLOB -> Blob.
SqlType declaredType(const QString &decl);

// The data layer's source type: a declared NUMBER keeps its precision and
// scale; a computed or unconstrained NUMBER is FormattedExactNumeric 38,38.
data::SourceType toSourceType(const SqlType &t);

// Result column of a query as the typing pass sees it.
struct ResultColumn {
    QString name;
    SqlType type;
};

// Types every expression of `st` (Node::type). For a query statement returns its
// result columns; stops at a `*` over a table it does not know (the columns
// after it are then not listed). Throws data::DbError for what the engine
// cannot run faithfully (date arithmetic).
std::vector<ResultColumn> typeStatement(ParsedStatement &st);

// The name Oracle gives a select-list item without an alias: the column's name,
// or the expression's text in upper case without blanks.
QString oracleColumnName(const ParsedStatement &st, const Node *item);

} // namespace embedded_db
