/*
 * Reads single values from the database and does plain text replacement. The fixed SELECTs go
 * through withQuery, whose lambda turns the open query into a value before the query is destroyed;
 * the keyed lookup builds its own query because it must bind a parameter before opening. Database
 * errors reach the caller, except from the logo lookup. The replacement helpers change text only
 * and run nothing.
 */
#include "db_helpers.h"
#include "company_logo.h"

#include "data/connection.h"
#include "data/query.h"

namespace session {

namespace {

// Runs one statement on a temporary query and hands the open query to `read`.
template <typename Read>
auto withQuery(data::Connection &c, const QStringList &sql, Read read)
{
    data::Query q(&c);
    q.setSql(sql);
    q.open();
    // The result is returned by value and so outlives q; `read` must not return anything that
    // points into the query.
    return read(q);
}

} // namespace

QDateTime GetDataHoraServidor(data::Connection &c)
{
    return withQuery(c, {QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")},
                     [](data::Query &q) { return q.fieldByName(QStringLiteral("Data"))->asDateTime(); });
}

qint32 GetEmpresaAtual(data::Connection &c)
{
    return withQuery(c, {QStringLiteral("select ATRIO.PKG_ATRIO.Get_Empresa EMPRESA from dual")},
                     [](data::Query &q) { return qint32(q.fieldByName(QStringLiteral("EMPRESA"))->asInteger()); });
}

QString GetUsuarioBanco(data::Connection &c)
{
    // USER is a reserved word in Oracle, so the alias must stay in double quotes.
    return withQuery(c, {QStringLiteral("select user \"USER\" from dual")},
                     [](data::Query &q) { return q.fieldByName(QStringLiteral("USER"))->asString(); });
}

QImage GetLogoEmpresa(data::Connection &c)
{
    try {
        return withQuery(c,
                         {QStringLiteral("SELECT LOGOTIPO FROM ATRIO_FIS.EMPRESA"),
                          QStringLiteral(" WHERE CODIGO_EMPRESA = ATRIO.PKG_ATRIO.GET_EMPRESA")},
                         [](data::Query &q) {
                             if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO"))->isNull()) return QImage();
                             return companyLogo(q.fieldByName(QStringLiteral("LOGOTIPO"))->asBytes());
                         });
    } catch (...) {
        // A missing logo is never an error for the reports: they print without it.
        return QImage();
    }
}

QVariant GetValorCampo(data::Connection &c, const QString &table, const QString &column,
                       const QString &keyColumn, const QString &extra, const QVariant &key)
{
    QStringList sql{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
                    + keyColumn + QStringLiteral(" = :1")};
    // The brackets keep an OR inside `extra` from escaping the key: without them, "A = 1 OR B = 2"
    // would also match rows with another key.
    if (!extra.isEmpty()) sql << QStringLiteral("AND (") + extra + QLatin1Char(')');
    data::Query q(&c);
    q.setSql(sql);
    q.paramByName(QStringLiteral("1")).setValue(key);
    q.open();
    if (q.isEmpty()) return QVariant();
    return q.field(0)->asString();
}

void SubstituiSQL(data::Query &q, const QString &marker, const QString &replacement)
{
    QStringList lines = q.sql();
    for (QString &line : lines) line = SubstituiTexto(line, marker, replacement);
    q.setSql(lines);
}

QString SubstituiTexto(const QString &text, const QString &pattern, const QString &replacement)
{
    // indexOf finds an empty pattern at `from` itself, so the loop below would never advance.
    if (pattern.isEmpty()) return text;
    QString result;
    qsizetype from = 0;
    // With "aaa", "aa" and "b": the match at 0 appends "b" and moves `from` to 2, no further match
    // is found, and the tail "a" makes "ba".
    for (qsizetype at = text.indexOf(pattern, from); at >= 0; at = text.indexOf(pattern, from)) {
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace session
