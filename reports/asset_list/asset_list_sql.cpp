/*
 * Builds the SQL texts of the asset list, each returned as a list of lines: the pick lists for the
 * choices, the aggregated items of one asset, and the analytic and synthetic statements. The last
 * two are templates around three shared fragments, so both layouts work out depreciation, residual
 * value and filters alike, and a change to a fragment reaches both. The fragments depend on
 * aliases of the text around them: B for the asset table, V for the inner view. In the pick lists
 * code 0 stands for "all", and the shared filters read it the same way.
 */
#include "asset_list_sql.h"

namespace asset_list {

namespace {

// Cuts a text at its line breaks and keeps empty lines, so joining the result with line breaks
// gives the same text back. A text without a break comes back as a list of one.
QStringList lines(const char *text)
{
    // The texts hold accented column aliases such as "Código", which become part of the result's
    // column names. Decoding them as anything but UTF-8 would change those names, and a lookup by
    // name would miss the column.
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// Depreciation totals per asset up to the base date (everything when it is
// NULL): the ledger entries and the revaluations, united and grouped again by
// asset, with the highest rates, so that each asset has one set of figures in
// both layouts.
const char *const kDepreciationBlock = R"(       LEFT JOIN (SELECT X.ID_BEM,
                         MAX(X.DATA_ACUMULADA) DATA_ACUMULADA,
                         SUM(NVL(X.VALOR_TOTAL_DEPRECIACAO, 0)) VALOR_TOTAL_DEPRECIACAO,
                         SUM(NVL(X.VALOR_TOTAL_DEPRECIACAO_REAVA, 0)) VALOR_TOTAL_DEPRECIACAO_REAVA,
                         SUM(NVL(X.VALOR_DEPRECIACAO_REAVALIACAO, 0)) VALOR_DEPRECIACAO_REAVALIACAO,
                         SUM(NVL(X.VL_REAVALIACAO_SEM_DEPRECIACAO, 0)) VL_REAVALIACAO_SEM_DEPRECIACAO,
                         SUM(X.VALOR_REAVALIACAO) VALOR_REAVALIACAO,
                         SUM(X.VALOR_DEPRECIACAO_TRANS_REA) VALOR_DEPRECIACAO_TRANS_REA,
                         MAX(X.TAXA_DEPRECIACAO_BEM) TAXA_DEPRECIACAO_BEM,
                         MAX(X.TAXA_DEPRECIACAO_BEM_NOVO) TAXA_DEPRECIACAO_BEM_NOVO
                    FROM (SELECT CC.ID_BEM,
                                 MAX(CC.DATA_REFERENCIA) DATA_ACUMULADA,
                                 SUM(DECODE(CC.ID_BEM_REAVALIACAO, NULL, NVL(CC.VALOR, 0), 0)) VALOR_TOTAL_DEPRECIACAO,
                                 SUM(DECODE(CC.ID_BEM_REAVALIACAO, NULL, 0, NVL(CC.VALOR, 0))) VALOR_TOTAL_DEPRECIACAO_REAVA,
                                 0 VALOR_DEPRECIACAO_REAVALIACAO,
                                 0 VL_REAVALIACAO_SEM_DEPRECIACAO,
                                 0 VALOR_REAVALIACAO,
                                 0 VALOR_DEPRECIACAO_TRANS_REA,
                                 MAX(BR.TAXA_DEPRECIACAO_BEM) TAXA_DEPRECIACAO_BEM,
                                 MAX(BR.TAXA_DEPRECIACAO_BEM_NOVO) TAXA_DEPRECIACAO_BEM_NOVO
                            FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC
                            LEFT JOIN ATRIO_FIS.BEM_REAVALIACAO BR ON BR.ID_BEM_REAVALIACAO = CC.ID_BEM_REAVALIACAO
                           WHERE CC.DATA_REFERENCIA <= NVL(CAST(:DATA_BASE AS DATE), CC.DATA_REFERENCIA)
                           GROUP BY CC.ID_BEM
                          UNION ALL
                          SELECT BR.ID_BEM,
                                 CAST(:DATA_BASE AS DATE) DATA_ACUMULADA,
                                 0 VALOR_TOTAL_DEPRECIACAO,
                                 0 VALOR_TOTAL_DEPRECIACAO_REAVA,
                                 NVL(BR.VALOR_DEPRECIACAO_REAVALIACAO, 0) VALOR_DEPRECIACAO_REAVALIACAO,
                                 NVL(BR.VALOR_DEPRECIACAO_REAVALIACAO, 0) VL_REAVALIACAO_SEM_DEPRECIACAO,
                                 BR.VALOR_REAVALIACAO,
                                 BR.VALOR_DEPRECIACAO_ACUMULADA VALOR_DEPRECIACAO_TRANS_REA,
                                 BR.TAXA_DEPRECIACAO_BEM,
                                 BR.TAXA_DEPRECIACAO_BEM_NOVO
                            FROM ATRIO_FIS.BEM_REAVALIACAO BR
                            JOIN ATRIO_FIS.BEM BB ON BB.ID_BEM = BR.ID_BEM
                            JOIN ATRIO_FIS.CATEGORIA CB ON CB.ID_CATEGORIA = BB.ID_CATEGORIA
                           WHERE BR.DATA_REAVALIACAO <= NVL(CAST(:DATA_BASE AS DATE), BR.DATA_REAVALIACAO)) X
                   GROUP BY X.ID_BEM) CC ON CC.ID_BEM = B.ID_BEM)";

// Residual value and remaining useful life, over the columns of V.
const char *const kResidual = R"(       CASE
         WHEN (:ATIVO = 0 AND (V.DATA_BAIXA IS NOT NULL OR V.DEPRECIADO = 1))
           OR (:ATIVO = 1 AND (V.DATA_BAIXA < CAST(:DATA_BASE AS DATE) OR (V.DEPRECIADO = 1 AND V.DATA_DEPRECIADO < CAST(:DATA_BASE AS DATE))))
         THEN 0
         ELSE (DECODE(V.CONSIDERA_DEPRECIACAO_ACUM, 0, V.VALOR_BASE_DEPRECIACAO,
                      V.VALOR_BASE_DEPRECIACAO + V.VALOR_DEPRECIACAO_TRANS_BEM) - V.VALOR_DEPRECIACAO_ACUMULADA)
            + (DECODE(V.CONSIDERA_DEPRECIACAO_ACUM, 0, V.VALOR_BASE_REAVALIACAO,
                      V.VALOR_BASE_REAVALIACAO + V.VALOR_DEPRECIACAO_TRANS_REA) - V.VALOR_DEPRECIACAO_REAVA)
       END VALOR_RESIDUAL,
       CASE
         WHEN V.DATA_BAIXA IS NOT NULL OR V.DEPRECIADO = 1 THEN 0
         ELSE ROUND(V.VIDA_UTIL - V.VIDA_UTIL *
                DECODE(DECODE(V.CONSIDERA_DEPRECIACAO_ACUM, 0, V.VALOR_BASE_DEPRECIACAO + V.VALOR_BASE_REAVALIACAO,
                              (V.VALOR_BASE_DEPRECIACAO + V.VALOR_DEPRECIACAO_TRANS_BEM)
                              + (V.VALOR_BASE_REAVALIACAO + V.VALOR_DEPRECIACAO_TRANS_REA)), 0, 0,
                  DECODE(V.VALOR_DEPRECIACAO_ACUMULADA + V.VALOR_DEPRECIACAO_REAVA, 0, 0,
                    DECODE(V.VALOR_BASE_DEPRECIACAO + V.VALOR_BASE_REAVALIACAO, 0, 0,
                      (V.VALOR_DEPRECIACAO_ACUMULADA + V.VALOR_DEPRECIACAO_REAVA)
                      / DECODE(V.CONSIDERA_DEPRECIACAO_ACUM, 0, V.VALOR_BASE_DEPRECIACAO + V.VALOR_BASE_REAVALIACAO,
                               (V.VALOR_BASE_DEPRECIACAO + V.VALOR_DEPRECIACAO_TRANS_BEM)
                               + (V.VALOR_BASE_REAVALIACAO + V.VALOR_DEPRECIACAO_TRANS_REA))))), 2)
       END TEMPO_RESIDUAL)";

// Company, category and cost-object filters, then the four markers.
const char *const kFilters = R"(   AND ((:CODIGO_EMPRESA <> 0 AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA)
        OR (:CODIGO_EMPRESA = 0 AND ATRIO.PERMISSAO_EMPRESA(B.CODIGO_EMPRESA) = 1))
   AND B.ID_CATEGORIA = DECODE(:CATEGORIA, 0, B.ID_CATEGORIA, :CATEGORIA)
   AND NVL(B.CODIGO_OBJETO_CUSTO, 0) = DECODE(:CODIGO_OBJETO_CUSTO, 0, NVL(B.CODIGO_OBJETO_CUSTO, 0), :CODIGO_OBJETO_CUSTO)
/*FILTRO1*/
/*FILTRO2*/
/*FILTRO3*/
/*FILTRO4*/)";

} // namespace

// Offers the companies for which PERMISSAO_EMPRESA returns 1, plus the row for all. Choosing that
// row does not widen the access: with code 0 the shared filters test the permission again for the
// company of each asset.
QStringList sqlEmpresa()
{
    // TO_CHAR with '09' pads the code to two digits after a blank for the sign, so company 7 reads
    // " 07 - " and then its name. The padding matters because the list is sorted by this text:
    // unpadded, 10 would come before 7.
    return lines(R"(SELECT /*PRG# 7740*/ CODIGO_EMPRESA "Código",
       TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL "Nome"
  FROM ATRIO_FIS.EMPRESA
 WHERE ATRIO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
UNION ALL
SELECT 0 "Código", '<Todas>' "Nome" FROM DUAL
 ORDER BY "Nome")");
}

// The category pick list. Its code 0 works because the shared filter turns a zero :CATEGORIA into
// B.ID_CATEGORIA, which compares the column with itself and lets every category through; any other
// code must match exactly.
QStringList sqlPesquisaCategoria()
{
    return lines(R"(SELECT /*PRG# 7740*/ ID_CATEGORIA "Categoria", DESCRICAO "Descrição"
  FROM ATRIO_FIS.CATEGORIA
UNION ALL
SELECT 0 "Categoria", '<Todas>' "Descrição" FROM DUAL)");
}

// The cost-object pick list. The column is optional on an asset, so the shared filter wraps it in
// NVL with 0: choosing 0 also keeps assets that have no cost object, while choosing 12, say,
// leaves them out because 0 does not equal 12.
QStringList sqlPesquisaObjetoCusto()
{
    return lines(R"(SELECT /*PRG# 7740*/ CODIGO_OBJETO_CUSTO "Objeto Custo", DESCRICAO "Descrição"
  FROM ATRIO_GER.OBJETO_CUSTO
UNION ALL
SELECT 0 "Objeto Custo", '<Todos>' "Descrição" FROM DUAL)");
}

// The write-off type pick list. The union sits inside the view V, so its quoted aliases are
// ordinary columns to the outer select, and a condition placed on V would apply to the row for all
// as well as to the table's rows.
QStringList sqlPesquisaTipoBaixa()
{
    return lines(R"(SELECT /*PRG# 7740*/ V.*
  FROM (SELECT id_tipo_baixa_bem "Código", descricao "Descrição"
          FROM ATRIO_FIS.tipo_baixa_bem
        UNION ALL
        SELECT 0 "Código", '<Todos>' "Descrição" FROM DUAL) V)");
}

// The items aggregated to the asset in :ID_BEM. B is the link row and A the aggregated item's own
// asset row, so the description and acquisition value are the item's, while the activation date
// and depreciation base shown are those of the link. A NULL :DATA_BASE compares the activation
// date with itself and so sets no limit; a real date keeps the links activated up to and including
// that day.
QStringList sqlAgregado()
{
    return lines(R"(SELECT /*PRG# 7740*/ A.CODIGO_BEM,
       A.DESCRICAO DESCRICAO_BEM,
       A.DATA_AQUISICAO,
       B.DATA_ATIVACAO,
       A.VALOR_AQUISICAO VALOR_ORIGINAL,
       B.VALOR_BASE_DEPRECIACAO
  FROM ATRIO_FIS.BEM_AGREGADO B
  JOIN ATRIO_FIS.BEM A ON A.ID_BEM = B.ID_AGREGADO
 WHERE B.ID_BEM = :ID_BEM
   AND B.DATA_ATIVACAO <= NVL(CAST(:DATA_BASE AS DATE), B.DATA_ATIVACAO)
 ORDER BY A.DATA_ATIVACAO)");
}

// An asset gives one row per service-invoice item that names it (one row
// when there is none); its rows follow each other in a fixed order, and all
// but the invoice columns are the same in each. Brand and model are optional,
// so that no asset of the register is left out of the list.
QStringList sqlAnalitico()
{
    // The DECODE tests on NULL keep an absent brand, model or supplier blank; plain concatenation
    // would print a lone " - ". NOTA prefers the number on the asset over that of the entry
    // invoice, and NOTA_SAIDA the service invoice over the return note. VALOR_TOTAL is text, its
    // separators swapped through '£' as a stand-by character: 1234.5 becomes "1,234.50", then
    // "1,234£50", "1.234£50" and finally "R$ 1.234,50". Replacing directly, without the third
    // character, would leave both separators the same. With no invoice only the currency sign
    // remains.
    QString text = QStringLiteral(R"(SELECT /*PRG# 7740*/ V.*,
%1
  FROM (SELECT B.ID_BEM,
               B.CODIGO_BEM,
               B.ID_CATEGORIA || ' - ' || C.DESCRICAO CATEGORIA,
               B.CODIGO_BEM || ' - ' || B.DESCRICAO BEM,
               TO_CHAR(B.CODIGO_EMPRESA, '00000') CODIGO_EMPRESA,
               DECODE(B.ID_MARCA_BEM, NULL, '', M.CODIGO_MARCA_BEM || ' - ' || M.DESCRICAO) MARCA,
               DECODE(B.ID_MODELO_BEM, NULL, '', MD.CODIGO_MODELO_BEM || ' - ' || MD.DESCRICAO) MODELO,
               B.NUMERO_SERIE,
               DECODE(B.CODIGO_OBJETO_CUSTO, NULL, '', B.CODIGO_OBJETO_CUSTO || ' - ' || O.DESCRICAO) OBJETO_CUSTO,
               DECODE(B.ID_LOCAL, NULL, '', B.ID_LOCAL || ' - ' || L.DESCRICAO) LOCAL,
               B.VALOR_MERCADO,
               B.DATA_AQUISICAO,
               B.DATA_ATIVACAO,
               B.DEPRECIADO,
               B.DATA_DEPRECIADO,
               B.DATA_BAIXA,
               DECODE(B.CODIGO_FORNECEDOR, NULL, '', B.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL) FORNECEDOR,
               NVL(B.NUMERO_NOTA, N.NOTA_ENTRADA) NOTA,
               B.VALOR_AQUISICAO VALOR_ORIGINAL,
               B.VALOR_BASE_DEPRECIACAO,
               B.VIDA_UTIL,
               B.TAXA_DEPRECIACAO,
               NVL(CC.VALOR_TOTAL_DEPRECIACAO, 0) VALOR_DEPRECIACAO_ACUMULADA,
               NVL(CC.VALOR_TOTAL_DEPRECIACAO_REAVA, 0) VALOR_DEPRECIACAO_REAVA,
               CC.DATA_ACUMULADA,
               B.NUMERO_PLACA_REGISTRO,
               DECODE(B.ID_TIPO_BAIXA_BEM, NULL, '', B.ID_TIPO_BAIXA_BEM || ' - ' || T.DESCRICAO) TIPO_BAIXA,
               NVL(NS.NOTA_SAIDA, DEV.NOTA_SAIDA) NOTA_SAIDA,
               'R$ ' || REPLACE(REPLACE(REPLACE(TRIM(TO_CHAR(NVL(NS.VALOR_TOTAL, DEV.VALOR_TOTAL), '9,999,999,990.00')),
                                                '.', '£'), ',', '.'), '£', ',') VALOR_TOTAL,
               DECODE(C.CALCULAR_DEPRECIACAO, 1, NVL(CC.VALOR_DEPRECIACAO_REAVALIACAO, 0),
                      CC.VL_REAVALIACAO_SEM_DEPRECIACAO) VALOR_BASE_REAVALIACAO,
               NVL(CC.TAXA_DEPRECIACAO_BEM, 0) TAXA_DEPRECIACAO_NORMAL,
               NVL(CC.TAXA_DEPRECIACAO_BEM_NOVO, 0) TAXA_ANUAL_REAVALIACAO,
               NVL(CC.VALOR_REAVALIACAO, 0) VALOR_REAVALIACAO,
               B.VALOR_DEPRECIACAO_ACUMULADA VALOR_DEPRECIACAO_TRANS_BEM,
               NVL(P.CONSIDERA_DEPRECIACAO_ACUM, 0) CONSIDERA_DEPRECIACAO_ACUM,
               CC.VALOR_DEPRECIACAO_TRANS_REA
          FROM ATRIO_FIS.BEM B
          JOIN ATRIO_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA
          JOIN ATRIO_FIS.PARAMETRO_PATRIMONIO P ON P.CODIGO_EMPRESA = B.CODIGO_EMPRESA
          LEFT JOIN ATRIO_FIS.MARCA_BEM M ON M.ID_MARCA_BEM = B.ID_MARCA_BEM
          LEFT JOIN ATRIO_FIS.MODELO_BEM MD ON MD.ID_MODELO_BEM = B.ID_MODELO_BEM
          LEFT JOIN ATRIO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = B.CODIGO_OBJETO_CUSTO
          LEFT JOIN ATRIO_FIS.LOCAL L ON L.ID_LOCAL = B.ID_LOCAL
          LEFT JOIN ATRIO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = B.CODIGO_FORNECEDOR
          LEFT JOIN ATRIO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = B.SEQUENCIAL_ITEM_ENTRADA
          LEFT JOIN ATRIO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
          LEFT JOIN ATRIO_FIS.TIPO_BAIXA_BEM T ON T.ID_TIPO_BAIXA_BEM = B.ID_TIPO_BAIXA_BEM
          LEFT JOIN ATRIO_MAT.ITEM_NOTA_SERVICO INS ON INS.ID_BEM = B.ID_BEM
          LEFT JOIN ATRIO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = INS.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN (SELECT IND.ID_ITEM_NOTA_DEVOLUCAO,
                            NSD.NOTA_SAIDA,
                            NSD.VALOR_TOTAL
                       FROM ATRIO_MAT.ENTRADA_NOTA_DEVOLUCAO ENT
                       JOIN ATRIO_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = ENT.ID_NOTA_DEVOLUCAO
                       JOIN ATRIO_MAT.NOTA_SAIDA NSD ON NSD.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA
                       JOIN ATRIO_MAT.ITEM_NOTA_DEVOLUCAO IND ON IND.ID_ENTRADA_NOTA_DEVOLUCAO = ENT.ID_ENTRADA_NOTA_DEVOLUCAO
                      WHERE NSD.SITUACAO NOT IN ('C', 'R')) DEV ON DEV.ID_ITEM_NOTA_DEVOLUCAO = B.ID_ITEM_NOTA_DEVOLUCAO
%2
         WHERE 1 = 1
%3
       ) V
 ORDER BY CATEGORIA, CODIGO_BEM, CODIGO_EMPRESA, ID_BEM, NOTA_SAIDA, VALOR_TOTAL)");
    // The order of the arguments matters: %1 is computed over V's columns, %2 is a join and %3
    // continues the WHERE. The residual expression has to stand outside the view because it uses
    // aliases defined inside it. For a base of 1000, 250 depreciated, a useful life of 10, no
    // revaluation and CONSIDERA_DEPRECIACAO_ACUM 0, an asset neither written off nor fully
    // depreciated gets a residual value of 750 and a remaining life of 10 - 10 * 250 / 1000 = 7.5.
    // The nested DECODEs return 0 before a zero base could become a divisor.
    text = text.arg(QString::fromUtf8(kResidual), QString::fromUtf8(kDepreciationBlock), QString::fromUtf8(kFilters));
    // Each filter marker ends up on a line of its own. One that no choice replaces is still an SQL
    // comment, so it restricts nothing, and "WHERE 1 = 1" lets every filter begin with AND.
    return text.split(QLatin1Char('\n'));
}

// Gives one row per asset, with its category subtotal and the grand total repeated on each row.
// Two assets of 100 and 300 in one category and one of 50 in another carry subtotals of 400, 400
// and 50, and a total of 450 on all three. The filters act inside V, before the window sums, so
// the totals cover just the listed assets. The invoice joins of the analytic text must not be
// added here: they can repeat an asset, and its value would then be summed more than once.
QStringList sqlSintetico()
{
    // An aggregated item is an asset of its own with its own line: the
    // acquisition-value totals take each listed asset once, and
    // VALOR_ORIGINAL_AGREGADO only tells what is aggregated to an asset.
    QString text = QStringLiteral(R"(SELECT /*PRG# 7740*/ V.*,
       SUM(V.VALOR_ORIGINAL) OVER (PARTITION BY V.CATEGORIA) SUBTOTAL_VALOR_ORIGINAL,
       SUM(V.VALOR_ORIGINAL) OVER () TOTAL_VALOR_ORIGINAL,
%1
  FROM (SELECT B.ID_BEM,
               B.CODIGO_BEM,
               B.ID_CATEGORIA || ' - ' || C.DESCRICAO CATEGORIA,
               B.DESCRICAO BEM,
               TO_CHAR(B.CODIGO_EMPRESA, '00000') CODIGO_EMPRESA,
               B.VALOR_MERCADO,
               B.DATA_AQUISICAO,
               B.DATA_ATIVACAO,
               B.DEPRECIADO,
               B.DATA_DEPRECIADO,
               B.DATA_BAIXA,
               B.VALOR_AQUISICAO VALOR_ORIGINAL,
               DECODE(:IMPRIMIR_AGREGADO, 0, 0,
                      NVL((SELECT SUM(AG.VALOR_AQUISICAO)
                             FROM ATRIO_FIS.BEM_AGREGADO BA
                             JOIN ATRIO_FIS.BEM AG ON AG.ID_BEM = BA.ID_AGREGADO
                            WHERE BA.ID_BEM = B.ID_BEM), 0)) VALOR_ORIGINAL_AGREGADO,
               B.VALOR_BASE_DEPRECIACAO,
               B.VIDA_UTIL,
               B.TAXA_DEPRECIACAO,
               NVL(CC.VALOR_TOTAL_DEPRECIACAO, 0) VALOR_DEPRECIACAO_ACUMULADA,
               NVL(CC.VALOR_TOTAL_DEPRECIACAO_REAVA, 0) VALOR_DEPRECIACAO_REAVA,
               DECODE(C.CALCULAR_DEPRECIACAO, 1, NVL(CC.VALOR_DEPRECIACAO_REAVALIACAO, 0),
                      CC.VL_REAVALIACAO_SEM_DEPRECIACAO) VALOR_BASE_REAVALIACAO,
               NVL(CC.TAXA_DEPRECIACAO_BEM, 0) TAXA_DEPRECIACAO_NORMAL,
               NVL(CC.TAXA_DEPRECIACAO_BEM_NOVO, 0) TAXA_ANUAL_REAVALIACAO,
               NVL(CC.VALOR_REAVALIACAO, 0) VALOR_REAVALIACAO,
               B.VALOR_DEPRECIACAO_ACUMULADA VALOR_DEPRECIACAO_TRANS_BEM,
               NVL(P.CONSIDERA_DEPRECIACAO_ACUM, 0) CONSIDERA_DEPRECIACAO_ACUM,
               CC.VALOR_DEPRECIACAO_TRANS_REA
          FROM ATRIO_FIS.BEM B
          JOIN ATRIO_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA
          JOIN ATRIO_FIS.PARAMETRO_PATRIMONIO P ON P.CODIGO_EMPRESA = B.CODIGO_EMPRESA
%2
         WHERE 1 = 1
%3
       ) V
 ORDER BY V.CATEGORIA, V.CODIGO_BEM, V.ID_BEM)");
    // The aggregated value is a subquery in the column list rather than a join, so an asset with
    // three items still gives one row. It yields 0 both when :IMPRIMIR_AGREGADO is 0 and when the
    // asset has no items.
    text = text.arg(QString::fromUtf8(kResidual), QString::fromUtf8(kDepreciationBlock), QString::fromUtf8(kFilters));
    // The ordering by category keeps the rows that share a subtotal next to each other, and ID_BEM
    // settles the order of assets with the same code.
    return text.split(QLatin1Char('\n'));
}

} // namespace asset_list
