// The statement of "Movimentação do Imobilizado", in the module's Oracle SQL.
//
// An asset is on the books at a date when it was activated on or before it
// and not written off on or before it, as the option "Ativos" of the lists
// says; :DATA_SALDO_INICIAL is the day before the period, :DATA_SALDO_FINAL
// its last day. Per asset (S): on the books at the opening (NO_INICIO) and at
// the closing (NO_FIM), activated in the period (ADICAO), written off in the
// period (BAIXA). An asset written off before its activation is on the books
// at no date, so it is neither added nor disposed of. The cost and ledger
// figures of the period are summed on their own, not derived from the
// balances, so that the footing of each line is a check of the rules.
#include "asset_list_movement.h"

namespace asset_list {

// One statement, kept whole so that it reads (and can be run) as SQL.
QStringList sqlMovimentacao()
{
    // Read from the inside out: L and R reduce the depreciation ledger and the revaluations to one
    // row per asset, S adds the 0/1 flags, A multiplies amounts by flags, K lists the categories,
    // and V sums A per category. L and R must be grouped by ID_BEM before they are joined; joined
    // entry by entry, they would repeat the asset's row and count its VALOR_AQUISICAO several
    // times. The outermost SUM ... OVER () adds up all the rows and writes the result on each of
    // them, where the total line and movementNote read it.
    static const char *const text = R"(SELECT /*PRG# 7740*/ V.*,
       SUM(V.CUSTO_INICIAL) OVER () TOTAL_CUSTO_INICIAL,
       SUM(V.ADICOES) OVER () TOTAL_ADICOES,
       SUM(V.BAIXAS_CUSTO) OVER () TOTAL_BAIXAS_CUSTO,
       SUM(V.CUSTO_FINAL) OVER () TOTAL_CUSTO_FINAL,
       SUM(V.DEPRECIACAO_INICIAL) OVER () TOTAL_DEPRECIACAO_INICIAL,
       SUM(V.DEPRECIACAO_PERIODO) OVER () TOTAL_DEPRECIACAO_PERIODO,
       SUM(V.BAIXAS_DEPRECIACAO) OVER () TOTAL_BAIXAS_DEPRECIACAO,
       SUM(V.DEPRECIACAO_FINAL) OVER () TOTAL_DEPRECIACAO_FINAL,
       SUM(V.REAVALIACAO_INICIAL) OVER () TOTAL_REAVALIACAO_INICIAL,
       SUM(V.REAVALIACAO_FINAL) OVER () TOTAL_REAVALIACAO_FINAL,
       SUM(V.LIQUIDO_INICIAL) OVER () TOTAL_LIQUIDO_INICIAL,
       SUM(V.LIQUIDO_FINAL) OVER () TOTAL_LIQUIDO_FINAL,
       SUM(V.LANCAMENTOS_PRE_ATIVACAO) OVER () TOTAL_LANCAMENTOS_PRE_ATIVACAO,
       SUM(V.LANCAMENTOS_APOS_BAIXA) OVER () TOTAL_LANCAMENTOS_APOS_BAIXA,
       SUM(V.BAIXAS_ANTES_ATIVACAO) OVER () TOTAL_BAIXAS_ANTES_ATIVACAO
  FROM (SELECT K.CATEGORIA,
               NVL(SUM(A.CUSTO_INICIAL), 0) CUSTO_INICIAL,
               NVL(SUM(A.ADICOES), 0) ADICOES,
               NVL(SUM(A.BAIXAS_CUSTO), 0) BAIXAS_CUSTO,
               NVL(SUM(A.CUSTO_FINAL), 0) CUSTO_FINAL,
               NVL(SUM(A.DEPRECIACAO_INICIAL), 0) DEPRECIACAO_INICIAL,
               NVL(SUM(A.DEPRECIACAO_PERIODO), 0) DEPRECIACAO_PERIODO,
               NVL(SUM(A.BAIXAS_DEPRECIACAO), 0) BAIXAS_DEPRECIACAO,
               NVL(SUM(A.DEPRECIACAO_FINAL), 0) DEPRECIACAO_FINAL,
               NVL(SUM(A.REAVALIACAO_INICIAL), 0) REAVALIACAO_INICIAL,
               NVL(SUM(A.REAVALIACAO_FINAL), 0) REAVALIACAO_FINAL,
               NVL(SUM(A.CUSTO_INICIAL - A.DEPRECIACAO_INICIAL + A.REAVALIACAO_INICIAL), 0) LIQUIDO_INICIAL,
               NVL(SUM(A.CUSTO_FINAL - A.DEPRECIACAO_FINAL + A.REAVALIACAO_FINAL), 0) LIQUIDO_FINAL,
               NVL(SUM(A.LANCAMENTOS_PRE_ATIVACAO), 0) LANCAMENTOS_PRE_ATIVACAO,
               NVL(SUM(A.LANCAMENTOS_APOS_BAIXA), 0) LANCAMENTOS_APOS_BAIXA,
               NVL(SUM(A.BAIXAS_ANTES_ATIVACAO), 0) BAIXAS_ANTES_ATIVACAO
          FROM (SELECT C.ID_CATEGORIA,
                       C.ID_CATEGORIA || ' - ' || C.DESCRICAO CATEGORIA
                  FROM ATRIO_FIS.CATEGORIA C
                 WHERE C.ID_CATEGORIA = DECODE(:CATEGORIA, 0, C.ID_CATEGORIA, :CATEGORIA)
/*FILTRO4*/
               ) K
          LEFT JOIN (SELECT S.ID_CATEGORIA,
                            S.NO_INICIO * S.VALOR_AQUISICAO CUSTO_INICIAL,
                            S.ADICAO * S.VALOR_AQUISICAO ADICOES,
                            S.BAIXA * S.VALOR_AQUISICAO BAIXAS_CUSTO,
                            S.NO_FIM * S.VALOR_AQUISICAO CUSTO_FINAL,
                            S.NO_INICIO * S.DEP_INICIAL DEPRECIACAO_INICIAL,
                            (S.NO_INICIO + S.ADICAO) * S.DEP_PERIODO DEPRECIACAO_PERIODO,
                            S.BAIXA * S.DEP_ATE_BAIXA BAIXAS_DEPRECIACAO,
                            S.NO_FIM * S.DEP_FINAL DEPRECIACAO_FINAL,
                            S.NO_INICIO * (S.REA_INICIAL - S.REA_DEP_INICIAL) REAVALIACAO_INICIAL,
                            S.NO_FIM * (S.REA_FINAL - S.REA_DEP_FINAL) REAVALIACAO_FINAL,
                            (S.NO_INICIO + S.ADICAO) * S.LANC_ANTES_ATIVACAO LANCAMENTOS_PRE_ATIVACAO,
                            S.BAIXA * S.LANC_APOS_BAIXA LANCAMENTOS_APOS_BAIXA,
                            S.BAIXA_ANTES_ATIVACAO BAIXAS_ANTES_ATIVACAO
                       FROM (SELECT B.ID_CATEGORIA,
                                    NVL(B.VALOR_AQUISICAO, 0) VALOR_AQUISICAO,
                                    CASE WHEN B.DATA_ATIVACAO <= CAST(:DATA_SALDO_INICIAL AS DATE)
                                          AND (B.DATA_BAIXA IS NULL OR B.DATA_BAIXA > CAST(:DATA_SALDO_INICIAL AS DATE))
                                         THEN 1 ELSE 0 END NO_INICIO,
                                    CASE WHEN B.DATA_ATIVACAO <= CAST(:DATA_SALDO_FINAL AS DATE)
                                          AND (B.DATA_BAIXA IS NULL OR B.DATA_BAIXA > CAST(:DATA_SALDO_FINAL AS DATE))
                                         THEN 1 ELSE 0 END NO_FIM,
                                    CASE WHEN B.DATA_ATIVACAO > CAST(:DATA_SALDO_INICIAL AS DATE)
                                          AND B.DATA_ATIVACAO <= CAST(:DATA_SALDO_FINAL AS DATE)
                                          AND (B.DATA_BAIXA IS NULL OR B.DATA_BAIXA >= B.DATA_ATIVACAO)
                                         THEN 1 ELSE 0 END ADICAO,
                                    CASE WHEN B.DATA_BAIXA > CAST(:DATA_SALDO_INICIAL AS DATE)
                                          AND B.DATA_BAIXA <= CAST(:DATA_SALDO_FINAL AS DATE)
                                          AND B.DATA_BAIXA >= B.DATA_ATIVACAO
                                         THEN 1 ELSE 0 END BAIXA,
                                    CASE WHEN B.DATA_BAIXA < B.DATA_ATIVACAO
                                          AND ((B.DATA_ATIVACAO > CAST(:DATA_SALDO_INICIAL AS DATE)
                                                AND B.DATA_ATIVACAO <= CAST(:DATA_SALDO_FINAL AS DATE))
                                               OR (B.DATA_BAIXA > CAST(:DATA_SALDO_INICIAL AS DATE)
                                                   AND B.DATA_BAIXA <= CAST(:DATA_SALDO_FINAL AS DATE)))
                                         THEN 1 ELSE 0 END BAIXA_ANTES_ATIVACAO,
                                    NVL(L.DEP_INICIAL, 0) DEP_INICIAL,
                                    NVL(L.DEP_PERIODO, 0) DEP_PERIODO,
                                    NVL(L.DEP_ATE_BAIXA, 0) DEP_ATE_BAIXA,
                                    NVL(L.DEP_FINAL, 0) DEP_FINAL,
                                    NVL(L.REA_DEP_INICIAL, 0) REA_DEP_INICIAL,
                                    NVL(L.REA_DEP_FINAL, 0) REA_DEP_FINAL,
                                    NVL(L.LANC_ANTES_ATIVACAO, 0) LANC_ANTES_ATIVACAO,
                                    NVL(L.LANC_APOS_BAIXA, 0) LANC_APOS_BAIXA,
                                    NVL(R.REA_INICIAL, 0) REA_INICIAL,
                                    NVL(R.REA_FINAL, 0) REA_FINAL
                               FROM ATRIO_FIS.BEM B
                               JOIN ATRIO_FIS.PARAMETRO_PATRIMONIO P ON P.CODIGO_EMPRESA = B.CODIGO_EMPRESA
                               LEFT JOIN (SELECT CC.ID_BEM,
                                                 SUM(CASE WHEN CC.ID_BEM_REAVALIACAO IS NULL
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_INICIAL AS DATE)
                                                          THEN NVL(CC.VALOR, 0) ELSE 0 END) DEP_INICIAL,
                                                 SUM(CASE WHEN CC.ID_BEM_REAVALIACAO IS NULL
                                                           AND (CC.DATA_REFERENCIA > CAST(:DATA_SALDO_INICIAL AS DATE)
                                                                OR BB.DATA_ATIVACAO > CAST(:DATA_SALDO_INICIAL AS DATE))
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_FINAL AS DATE)
                                                           AND (BB.DATA_BAIXA IS NULL OR CC.DATA_REFERENCIA <= BB.DATA_BAIXA)
                                                          THEN NVL(CC.VALOR, 0) ELSE 0 END) DEP_PERIODO,
                                                 SUM(CASE WHEN CC.ID_BEM_REAVALIACAO IS NULL
                                                           AND CC.DATA_REFERENCIA <= BB.DATA_BAIXA
                                                          THEN NVL(CC.VALOR, 0) ELSE 0 END) DEP_ATE_BAIXA,
                                                 SUM(CASE WHEN CC.ID_BEM_REAVALIACAO IS NULL
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_FINAL AS DATE)
                                                          THEN NVL(CC.VALOR, 0) ELSE 0 END) DEP_FINAL,
                                                 SUM(CASE WHEN CC.ID_BEM_REAVALIACAO IS NOT NULL
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_INICIAL AS DATE)
                                                          THEN NVL(CC.VALOR, 0) ELSE 0 END) REA_DEP_INICIAL,
                                                 SUM(CASE WHEN CC.ID_BEM_REAVALIACAO IS NOT NULL
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_FINAL AS DATE)
                                                          THEN NVL(CC.VALOR, 0) ELSE 0 END) REA_DEP_FINAL,
                                                 SUM(CASE WHEN CC.DATA_REFERENCIA < BB.DATA_ATIVACAO
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_FINAL AS DATE)
                                                          THEN 1 ELSE 0 END) LANC_ANTES_ATIVACAO,
                                                 SUM(CASE WHEN CC.DATA_REFERENCIA > BB.DATA_BAIXA
                                                           AND CC.DATA_REFERENCIA <= CAST(:DATA_SALDO_FINAL AS DATE)
                                                          THEN 1 ELSE 0 END) LANC_APOS_BAIXA
                                            FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC
                                            JOIN ATRIO_FIS.BEM BB ON BB.ID_BEM = CC.ID_BEM
                                           GROUP BY CC.ID_BEM) L ON L.ID_BEM = B.ID_BEM
                               LEFT JOIN (SELECT BR.ID_BEM,
                                                 SUM(CASE WHEN BR.DATA_REAVALIACAO <= CAST(:DATA_SALDO_INICIAL AS DATE)
                                                          THEN NVL(BR.VALOR_REAVALIACAO, 0) ELSE 0 END) REA_INICIAL,
                                                 SUM(CASE WHEN BR.DATA_REAVALIACAO <= CAST(:DATA_SALDO_FINAL AS DATE)
                                                          THEN NVL(BR.VALOR_REAVALIACAO, 0) ELSE 0 END) REA_FINAL
                                            FROM ATRIO_FIS.BEM_REAVALIACAO BR
                                           GROUP BY BR.ID_BEM) R ON R.ID_BEM = B.ID_BEM
                              WHERE ((:CODIGO_EMPRESA <> 0 AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA)
                                     OR (:CODIGO_EMPRESA = 0 AND ATRIO.PERMISSAO_EMPRESA(B.CODIGO_EMPRESA) = 1))
                                AND NVL(B.CODIGO_OBJETO_CUSTO, 0) = DECODE(:CODIGO_OBJETO_CUSTO, 0, NVL(B.CODIGO_OBJETO_CUSTO, 0), :CODIGO_OBJETO_CUSTO)
                            ) S
                    ) A ON A.ID_CATEGORIA = K.ID_CATEGORIA
         GROUP BY K.ID_CATEGORIA, K.CATEGORIA) V
 ORDER BY V.CATEGORIA)";
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

} // namespace asset_list
