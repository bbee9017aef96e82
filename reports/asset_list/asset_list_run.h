#pragma once
// What the user chose in "Relação de Bens" and how a run turns those choices
// into a prepared and bound asset statement. The dialog fills the choices from
// its controls; the batch front end fills them from its options. Both then
// rebuild the statement from its saved text on every run, so nothing carries
// over from an earlier run.

#include <QDate>
#include <QString>
#include <QStringList>

namespace data {
class Connection;
class Query;
}

namespace asset_list {

enum class Opcao { Todos, Ativos, Adquiridos, Baixados };
enum class Tipo { Proprio, Terceiros, Todos };
enum class Formato { Analitico, Sintetico, Movimentacao };

struct Choices {
    int empresa = 0;          // company code of the chosen list entry; 0 = all
    QString empresaNome;      // its "Nome" text, "<Todas>" for all
    int categoria = 0;        // 0 = all
    QString categoriaDescricao;  // the description shown beside the code
    int objetoCusto = 0;      // 0 = all
    Opcao opcao = Opcao::Todos;
    QDate dataBase;           // "Ativos"; invalid = the date edit is empty
    QDate aquisicaoInicial, aquisicaoFinal;
    QDate baixaInicial, baixaFinal;
    int tipoBaixa = 0;        // 0 = all types
    Tipo tipo = Tipo::Proprio;
    Formato formato = Formato::Analitico;
    bool imprimirAgregado = false;
    QDate movimentoInicial, movimentoFinal;  // the period of "Movimentação"
};

// Rebuilds `q` from `savedText` and inserts the filters of the choices:
// ATIVO, the filter texts at the markers, FILTRO_CATEGORIA, and DATA_BASE as a
// NULL date unless the option is "Ativos".
void prepareAssetStatement(data::Query &q, const QStringList &savedText, const Choices &c);

// Binds the values the user gave: company, category, cost object, the dates of
// the chosen option (dates without time), the write-off type and, for the
// synthetic statement, IMPRIMIR_AGREGADO.
void bindAssetStatement(data::Query &q, const Choices &c, Formato formato);

// Binds the aggregated-items statement for one asset: ID_BEM, and DATA_BASE as
// the base date under "Ativos" (NULL otherwise).
void bindAggregateStatement(data::Query &q, double idBem, const Choices &c);

// The option line of the report headers ("Opção:"): the analytic header writes
// "Ativos - Data Base: ", the synthetic one "Ativos - Data Base ".
QString opcaoText(const Choices &c, Formato formato, const QString &tipoBaixaDescricao);

// The values of the five choice lines of a report header ("Empresa:",
// "Objeto Custo:", "Opção:", "Categoria:", "Tipo:"), the descriptions looked up
// on `connection`. For "Movimentação" the third line is the period ("Período:").
struct HeaderTexts {
    QString empresa, objetoCusto, opcao, categoria, tipo;
};
HeaderTexts headerTexts(data::Connection &connection, const Choices &c, Formato formato);

} // namespace asset_list
