#pragma once
// Statement text of the lookup and search dialogs. Components layer. A lookup
// statement runs wrapped as an inline view and followed by the marker lines
// "/* Clausula WHERE */" and "/* Clausula ORDER BY */"; the search condition
// and the ordering live between and after them. Every value the user types
// becomes a bound parameter, never statement text.

#include "data/query.h"

#include <QString>
#include <QStringList>

namespace components {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The operator chooser's entries: "Iniciado", "Finalizado", "Contendo", "=",
// "<", "<=", ">", ">=", "<>".
const QStringList &operatorTexts();

// `name` between double quotes, a double quote inside it doubled.
QString quotedIdentifier(const QString &name);

// "SELECT * FROM (", the statement, ")", the two markers and, when
// `orderField` is not empty, "ORDER BY " and the trimmed name quoted.
QStringList wrappedStatement(const QString &sql, const QString &orderField);

// Puts `condition` as the only line under the last WHERE marker, dropping the
// previous condition when the ORDER BY marker lies below that marker.
// Throws data::DbError when the statement has no WHERE marker.
void replaceCondition(QStringList &lines, const QString &condition);

// Drops everything from the last ORDER BY marker on, then appends the marker
// and, when `orderBy` is not empty, the line "ORDER BY " + orderBy.
void replaceOrdering(QStringList &lines, const QString &orderBy);

// "Iniciado", "Finalizado" and "Contendo": the operators that compare with LIKE.
bool isLikeOperator(const QString &op);

// A search comparison of the database: the comparison text with the bind
// marker of `paramName`, and the value to bind to it.
struct BoundComparison {
    QString text;
    QString value;
};
// "Contendo": LIKE '%v%'; "Iniciado": LIKE 'v%'; "Finalizado": LIKE '%v';
// any other operator: the operator and v. The value is trimmed.
BoundComparison boundComparison(const QString &op, const QString &value, const QString &paramName);
// The same comparison for a data set's filter text: the pattern or value as a
// quoted literal, single quotes inside it doubled.
QString literalComparison(const QString &op, const QString &value);

// The case options of the search band.
enum class TextCase { Upper, Lower, AsTyped };
// The column expression of a database search (the quoted column, wrapped in
// Upper or Lower) and the search text changed to match.
struct SearchColumn {
    QString expression;
    QString text;
};
SearchColumn searchColumn(const QString &columnName, const QString &text, TextCase textCase);
// The search text in the case the option asks for.
QString withCase(const QString &text, TextCase textCase);

// `base`, or `base` with a number appended, whichever no bind marker of `sql`
// uses (names compared without regard to case).
QString unusedParamName(const QString &base, const QString &sql);

// The value to bind for `text` compared with a column of type `columnType`:
// for a number column and a text that is a number (digits, an optional sign,
// the user's decimal separator), that number, else the text. Oracle converts a
// text compared with a number column the same way; binding the number spares
// an engine that would compare them as texts.
QVariant comparisonValue(const QString &text, data::FieldType columnType);

// Gives each parameter of `query` that `values` names (without regard to
// case) the type and value given there.
void bindValues(data::Query &query, const data::Params &values);

} // namespace components
