#pragma once
// The asset list report's statements as the program carries them: the company
// list, the analytic and synthetic asset statements with their four filter
// markers, the aggregated-items statement, and the filter texts inserted at
// the markers. Written once in Oracle SQL (ANSI outer joins) that both the
// Oracle server and the embedded engine run the same way.

#include <QString>
#include <QStringList>

namespace asset_list {

QStringList sqlEmpresa();    // Q_Empresa
QStringList sqlAnalitico();  // Q_Analitico
QStringList sqlSintetico();  // Q_Sintetico
QStringList sqlAgregado();   // Q_Agregado

// The dialog's lookups: code and description, with the "all" row 0.
QStringList sqlPesquisaCategoria();     // lmPesquisa1
QStringList sqlPesquisaObjetoCusto();   // lmPesquisa2
QStringList sqlPesquisaTipoBaixa();     // lmPesquisaTipoBaixa

// Markers, each on a line of its own in both asset statements.
inline const QString kFiltro1 = QStringLiteral("/*FILTRO1*/");
inline const QString kFiltro2 = QStringLiteral("/*FILTRO2*/");
inline const QString kFiltro3 = QStringLiteral("/*FILTRO3*/");
inline const QString kFiltro4 = QStringLiteral("/*FILTRO4*/");

// Filter texts. Date parameters are cast to DATE in every statement: the
// Oracle driver binds them as TIMESTAMP WITH TIME ZONE, and a DATE column
// compared with one would be converted row by row, out of reach of its index.
inline const QString kTextoFiltro1 =
    QStringLiteral("AND B.DATA_AQUISICAO BETWEEN CAST(:DATA_AQUISICAO_INICIAL AS DATE) AND CAST(:DATA_AQUISICAO_FINAL AS DATE)");
// Under "all types" an asset written off without a type is listed too, in
// both layouts: a missing type counts as 0.
inline const QString kTextoFiltro2 =
    QStringLiteral("AND B.DATA_BAIXA BETWEEN CAST(:DATA_BAIXA_INICIAL AS DATE) AND CAST(:DATA_BAIXA_FINAL AS DATE) AND NVL(B.ID_TIPO_BAIXA_BEM, 0) = "
                   "DECODE(:ID_TIPO_BAIXA, 0, NVL(B.ID_TIPO_BAIXA_BEM, 0), :ID_TIPO_BAIXA)");
inline const QString kTextoFiltro3 =
    QStringLiteral("AND (B.DATA_BAIXA > CAST(:DATA_BASE AS DATE) OR B.DATA_BAIXA IS NULL) AND B.DATA_ATIVACAO <= CAST(:DATA_BASE AS DATE)");
inline const QString kTextoFiltro4 = QStringLiteral("AND C.TERCEIRO  = :FILTRO_CATEGORIA");

// The statement's program tag, right after its first SELECT.
inline const QString kPrgTag = QStringLiteral("/*PRG# 7740*/");

} // namespace asset_list
