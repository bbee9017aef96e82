#include "asset_list_statements.h"

#include "asset_list_movement.h"
#include "asset_list_run.h"
#include "asset_list_sql.h"
#include "components/search_statement.h"
#include "data/query.h"
#include "session/db_helpers.h"

namespace asset_list {

namespace {

// Choices that bind a value to every parameter a statement may have; the
// values themselves do not matter, the statements run without giving rows.
Choices everyChoice()
{
    Choices c;
    const QDate day(2024, 1, 1);
    c.opcao = Opcao::Ativos;
    c.tipo = Tipo::Proprio;
    c.dataBase = c.aquisicaoInicial = c.aquisicaoFinal = c.baixaInicial = c.baixaFinal = day;
    c.movimentoInicial = day;
    c.movimentoFinal = day.addYears(1).addDays(-1);
    return c;
}

// An asset statement with all four filters at their markers, each option's
// parameters bound by the run's own binding.
void prepareWithEveryFilter(data::Query &q, const QStringList &text, Formato formato)
{
    Choices c = everyChoice();
    prepareAssetStatement(q, text, c);  // the base date's filter and the ownership's
    session::SubstituiSQL(q, kFiltro1, kTextoFiltro1);
    session::SubstituiSQL(q, kFiltro2, kTextoFiltro2);
    for (const Opcao o : {Opcao::Adquiridos, Opcao::Baixados, Opcao::Ativos}) {
        c.opcao = o;
        bindAssetStatement(q, c, formato);
    }
}

// A lookup as the button checks a typed code: its rows by the code's column.
void prepareCodeCheck(data::Query &q, const QStringList &sql, const QString &codeColumn)
{
    q.setSqlText(QStringLiteral("SELECT * FROM (") + sql.join(u'\n') + QStringLiteral(")WHERE ")
                 + components::quotedIdentifier(codeColumn) + QStringLiteral(" = :campo "));
    q.paramByName(QStringLiteral("campo")).setAsInteger(0);
}

// A lookup as the search dialogs search it: "Contendo" on its description,
// in upper case, ordered by it.
void prepareSearch(data::Query &q, const QStringList &sql)
{
    const QString column = QStringLiteral("Descrição");
    QStringList lines = components::wrappedStatement(sql.join(u'\n'), column);
    const QString param = components::unusedParamName(QStringLiteral("PESQUISA"), sql.join(u'\n'));
    const components::SearchColumn c = components::searchColumn(column, QStringLiteral("a"), components::TextCase::Upper);
    const components::BoundComparison b = components::boundComparison(QStringLiteral("Contendo"), c.text, param);
    components::replaceCondition(lines, QStringLiteral("WHERE ") + c.expression + u' ' + b.text);
    q.setSql(lines);
    q.paramByName(param).setAsString(b.value);
}

struct Lookup {
    QString title;
    QStringList sql;
    QString codeColumn;
};

} // namespace

std::vector<session::ShippedStatement> shippedStatements()
{
    std::vector<session::ShippedStatement> out = {
        {QStringLiteral("lista de empresas"), [](data::Query &q) { q.setSql(sqlEmpresa()); }},
        {QStringLiteral("relação analítica"),
         [](data::Query &q) { prepareWithEveryFilter(q, sqlAnalitico(), Formato::Analitico); }},
        {QStringLiteral("relação sintética"),
         [](data::Query &q) { prepareWithEveryFilter(q, sqlSintetico(), Formato::Sintetico); }},
        {QStringLiteral("itens agregados"),
         [](data::Query &q) {
             q.setSql(sqlAgregado());
             bindAggregateStatement(q, 0, everyChoice());
         }},
        {QStringLiteral("movimentação"),
         [](data::Query &q) {
             const Choices c = everyChoice();
             prepareMovementStatement(q, sqlMovimentacao(), c);
             bindMovementStatement(q, c);
         }},
    };
    const Lookup lookups[] = {
        {QStringLiteral("categoria"), sqlPesquisaCategoria(), QStringLiteral("Categoria")},
        {QStringLiteral("objeto de custo"), sqlPesquisaObjetoCusto(), QStringLiteral("Objeto Custo")},
        {QStringLiteral("tipo de baixa"), sqlPesquisaTipoBaixa(), QStringLiteral("Código")},
    };
    for (const Lookup &l : lookups) {
        out.push_back({QStringLiteral("código de %1").arg(l.title),
                       [l](data::Query &q) { prepareCodeCheck(q, l.sql, l.codeColumn); }});
        out.push_back({QStringLiteral("pesquisa de %1").arg(l.title), [l](data::Query &q) { prepareSearch(q, l.sql); }});
    }
    return out;
}

} // namespace asset_list
