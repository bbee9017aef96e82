/*
 * Builds and edits, as a list of lines, the statement a search runs. wrappedStatement lays down
 * the two markers, which replaceCondition and replaceOrdering find again to swap what follows.
 * searchColumn and boundComparison give the two sides of a condition, while literalComparison
 * shares patternFor with the latter, so a filter and a database search read an operator alike.
 */
#include "search_statement.h"

#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/sql_lexer.h"

#include <QRegularExpression>

namespace components {

namespace {

int lastLineContaining(const QStringList &lines, const QString &marker)
{
    // Goes backwards because the wrapped statement, which comes first, may hold the same marker
    // text.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marker)) return i;
    return -1;
}

// The LIKE pattern, or the plain value, of an operator.
struct Pattern {
    QString op;
    QString value;
};

Pattern patternFor(const QString &op, const QString &value)
{
    // Trimmed before the wildcards are added, or typed blanks would end up inside the pattern:
    // "Contendo" with " ana " gives %ana%.
    const QString v = value.trimmed();
    if (op == u"Contendo") return {QStringLiteral("LIKE"), u'%' + v + u'%'};
    if (op == u"Iniciado") return {QStringLiteral("LIKE"), v + u'%'};
    if (op == u"Finalizado") return {QStringLiteral("LIKE"), u'%' + v};
    return {op, v};
}

} // namespace

const QStringList &operatorTexts()
{
    // The order counts: SearchDialog selects its default operator by position, counted from 1, so
    // 4 is "=".
    static const QStringList texts = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>"),
    };
    return texts;
}

QString quotedIdentifier(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QStringList wrappedStatement(const QString &sql, const QString &orderField)
{
    // The WHERE marker must come first: replaceCondition takes the ORDER BY marker as the end of
    // the old condition.
    QStringList lines = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kWhereMarker, kOrderByMarker};
    if (!orderField.isEmpty()) lines << QStringLiteral("ORDER BY ") + quotedIdentifier(orderField.trimmed());
    return lines;
}

void replaceCondition(QStringList &lines, const QString &condition)
{
    const int where = lastLineContaining(lines, kWhereMarker);
    if (where < 0)
        throw data::DbError(QStringLiteral("A instrução de pesquisa não tem a marca %1.").arg(kWhereMarker));
    const int orderBy = lastLineContaining(lines, kOrderByMarker);
    // With the markers at 3 and 5, entries 3 and 4 go. The WHERE marker is erased with the old
    // condition, so it is inserted again below.
    if (orderBy > where) lines.erase(lines.begin() + where, lines.begin() + orderBy);
    lines.insert(where, kWhereMarker);
    lines.insert(where + 1, condition);
}

void replaceOrdering(QStringList &lines, const QString &orderBy)
{
    const int at = lastLineContaining(lines, kOrderByMarker);
    // Cuts to the end of the list, so only the ordering may stand below this marker.
    if (at >= 0) lines.erase(lines.begin() + at, lines.end());
    lines << kOrderByMarker;
    if (!orderBy.isEmpty()) lines << QStringLiteral("ORDER BY ") + orderBy;
}

bool isLikeOperator(const QString &op)
{
    return op == u"Iniciado" || op == u"Finalizado" || op == u"Contendo";
}

BoundComparison boundComparison(const QString &op, const QString &value, const QString &paramName)
{
    const Pattern p = patternFor(op, value);
    return {p.op + QStringLiteral(" :") + paramName, p.value};
}

QString literalComparison(const QString &op, const QString &value)
{
    const Pattern p = patternFor(op, value);
    QString v = p.value;
    v.replace(u'\'', QStringLiteral("''"));
    return p.op + QStringLiteral(" '") + v + u'\'';
}

SearchColumn searchColumn(const QString &columnName, const QString &text, TextCase textCase)
{
    const QString column = quotedIdentifier(columnName);
    // Column and text change case together, or an upper-cased column would be compared with small
    // letters and miss.
    switch (textCase) {
    case TextCase::Upper: return {QStringLiteral("Upper(") + column + u')', withCase(text, textCase)};
    case TextCase::Lower: return {QStringLiteral("Lower(") + column + u')', withCase(text, textCase)};
    case TextCase::AsTyped: break;
    }
    return {column, text};
}

QString withCase(const QString &text, TextCase textCase)
{
    switch (textCase) {
    case TextCase::Upper: return text.toUpper();
    case TextCase::Lower: return text.toLower();
    case TextCase::AsTyped: break;
    }
    return text;
}

QString unusedParamName(const QString &base, const QString &sql)
{
    const QStringList used = data::parameterNames(sql);
    QString name = base;
    // With base P, and both P and P2 taken, the result is P3.
    for (int n = 2; used.contains(name, Qt::CaseInsensitive); ++n) name = base + QString::number(n);
    return name;
}

QVariant comparisonValue(const QString &text, data::FieldType columnType)
{
    if (!data::isNumericType(columnType)) return text;
    // Escaped because a "." separator would otherwise match any character.
    const QString sep = QRegularExpression::escape(QString(data::formatSettings().decimalSeparator));
    const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)(?:%1(\\d*))?\\s*$").arg(sep));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return text;
    // With "," as separator, "12" and "12," give the integer 12 and "12,50" gives 12.5. A whole
    // number too large for qint64 falls through to the double.
    if (m.captured(2).isEmpty()) {
        bool ok = false;
        const qint64 whole = m.captured(1).toLongLong(&ok);
        if (ok) return whole;
    }
    return (m.captured(1) + u'.' + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2))).toDouble();
}

void bindValues(data::Query &query, const data::Params &values)
{
    // Values whose name the query lacks are passed over.
    for (const data::Param &p : values)
        if (data::Param *target = query.params().findParam(p.name())) *target = p;
}

} // namespace components
