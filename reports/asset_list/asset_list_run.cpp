/*
 * Turns one set of choices into an asset statement ready to open and into the texts of the report
 * header. prepareAssetStatement has to run before bindAssetStatement, because the filter texts it
 * inserts bring in parameters that the second call binds. bindAggregateStatement does the binding
 * for the items of a single asset. headerTexts words the same choices for print, querying the
 * connection just for the descriptions the choices do not carry. Nothing is kept here between
 * calls: the state is in the query and the Choices passed in.
 */
#include "asset_list_run.h"

#include "asset_list_movement.h"
#include "asset_list_sql.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "session/db_helpers.h"

namespace asset_list {

namespace {

void bindDate(data::Query &q, const char *name, const QDate &d)
{
    // An emptied date edit yields no date: the parameter goes as NULL and the
    // period then selects nothing.
    data::Param &p = q.paramByName(QString::fromLatin1(name));
    if (d.isValid()) p.setAsDate(d);
    else p.clear(data::ftDate);
}

} // namespace

void prepareAssetStatement(data::Query &q, const QStringList &savedText, const Choices &c)
{
    q.close();
    q.clearSql();
    q.setSql(savedText);
    // The residual-value expression tests ATIVO in both layouts, so it needs a value under every
    // option. With 0 a write-off or full depreciation zeroes the value whatever its date; with 1
    // it does so only when dated before DATA_BASE.
    q.paramByName(QStringLiteral("ATIVO")).setAsInteger(0);
    if (c.opcao == Opcao::Adquiridos) session::SubstituiSQL(q, kFiltro1, kTextoFiltro1);
    if (c.opcao == Opcao::Baixados)
        session::SubstituiSQL(q, kFiltro2, kTextoFiltro2);
    if (c.opcao == Opcao::Ativos) {
        q.paramByName(QStringLiteral("ATIVO")).setAsInteger(1);
        session::SubstituiSQL(q, kFiltro3, kTextoFiltro3);
    }
    // FILTRO_CATEGORIA arrives with the filter text, so it can be set only after the substitution.
    if (c.tipo != Tipo::Todos) {
        session::SubstituiSQL(q, kFiltro4, kTextoFiltro4);
        q.paramByName(QStringLiteral("FILTRO_CATEGORIA")).setAsInteger(c.tipo == Tipo::Proprio ? 0 : 1);
    }
    // The depreciation block uses DATA_BASE under every option. NULL makes each entry's date
    // compare with itself, so entries of any date count.
    if (c.opcao != Opcao::Ativos) q.paramByName(QStringLiteral("DATA_BASE")).clear(data::ftDate);
}

void bindAssetStatement(data::Query &q, const Choices &c, Formato formato)
{
    // A zero is bound as it is: the statement's own filters read it as "all".
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(c.empresa);
    q.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(c.categoria);
    q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(c.objetoCusto);
    switch (c.opcao) {
    case Opcao::Adquiridos:
        bindDate(q, "DATA_AQUISICAO_INICIAL", c.aquisicaoInicial);
        bindDate(q, "DATA_AQUISICAO_FINAL", c.aquisicaoFinal);
        break;
    case Opcao::Baixados:
        bindDate(q, "DATA_BAIXA_INICIAL", c.baixaInicial);
        bindDate(q, "DATA_BAIXA_FINAL", c.baixaFinal);
        q.paramByName(QStringLiteral("ID_TIPO_BAIXA")).setAsFloat(c.tipoBaixa);
        break;
    case Opcao::Ativos:
        bindDate(q, "DATA_BASE", c.dataBase);
        break;
    case Opcao::Todos:
        break;
    }
    // Only the synthetic text contains this parameter.
    if (formato == Formato::Sintetico)
        q.paramByName(QStringLiteral("IMPRIMIR_AGREGADO")).setAsInteger(c.imprimirAgregado ? 1 : 0);
}

void bindAggregateStatement(data::Query &q, double idBem, const Choices &c)
{
    q.paramByName(QStringLiteral("ID_BEM")).setAsFloat(idBem);
    bindDate(q, "DATA_BASE", c.opcao == Opcao::Ativos ? c.dataBase : QDate());
}

QString opcaoText(const Choices &c, Formato formato, const QString &tipoBaixaDescricao)
{
    using data::formatDate;
    switch (c.opcao) {
    case Opcao::Todos:
        return QStringLiteral("Todos");
    case Opcao::Ativos:
        if (!c.dataBase.isValid()) return QStringLiteral("Ativos");
        return (formato == Formato::Analitico ? QStringLiteral("Ativos - Data Base: ") : QStringLiteral("Ativos - Data Base "))
               + formatDate(c.dataBase);
    case Opcao::Adquiridos:
        return QStringLiteral("Adquiridos em ") + formatDate(c.aquisicaoInicial) + QStringLiteral("  ")
               + formatDate(c.aquisicaoFinal);
    case Opcao::Baixados:
        return QStringLiteral("Baixados em ") + formatDate(c.baixaInicial) + QStringLiteral("  ") + formatDate(c.baixaFinal)
               + QStringLiteral("   -   Tipo Baixa: ") + (c.tipoBaixa != 0 ? tipoBaixaDescricao : QStringLiteral("Todos"));
    }
    // The four options have all returned by now; this serves a value outside the enumeration.
    return QString();
}

HeaderTexts headerTexts(data::Connection &connection, const Choices &c, Formato formato)
{
    HeaderTexts t;
    t.empresa = c.empresaNome;
    t.objetoCusto = c.objetoCusto == 0
        ? QStringLiteral("Todos")
        : QString::number(c.objetoCusto) + QStringLiteral(" - ")
              + session::GetValorCampo(connection, QStringLiteral("atrio_ger.objeto_custo"), QStringLiteral("descricao"),
                                       QStringLiteral("codigo_objeto_custo"), QString(), c.objetoCusto)
                    .toString();
    QString tipoBaixa;
    if (c.opcao == Opcao::Baixados && c.tipoBaixa != 0)
        tipoBaixa = session::GetValorCampo(connection, QStringLiteral("atrio_fis.tipo_baixa_bem"),
                                           QStringLiteral("descricao"), QStringLiteral("id_tipo_baixa_bem"), QString(),
                                           c.tipoBaixa)
                        .toString();
    t.opcao = formato == Formato::Movimentacao ? periodText(c) : opcaoText(c, formato, tipoBaixa);
    t.categoria = c.categoria != 0 ? QString::number(c.categoria) + QStringLiteral(" - ") + c.categoriaDescricao
                                   : QStringLiteral("Todas");
    switch (c.tipo) {
    case Tipo::Proprio: t.tipo = QStringLiteral("Próprio"); break;
    case Tipo::Terceiros: t.tipo = QStringLiteral("Terceiros"); break;
    case Tipo::Todos: t.tipo = QStringLiteral("Todos"); break;
    }
    return t;
}

} // namespace asset_list
