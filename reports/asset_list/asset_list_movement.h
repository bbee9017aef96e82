#pragma once
// "Movimentação do Imobilizado": how the books moved between two dates, one
// line per category -- cost (opening, additions, disposals, closing),
// accumulated depreciation (opening, the period's, disposals, closing), the
// net revaluation and the carrying amount at both ends. The figures come from
// one statement; this file holds it with its preparing and binding, the check
// of the period, the columns and captions of its CSV (and workbook). The printed layout
// is AssetListReports::RB_Movimentacao. Part of reports/asset_list.

#include "asset_list_run.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace data {
class Connection;
class DataSet;
class Query;
}

namespace asset_list {

// Q_Movimentacao: one row per category of the choices (every category, with
// zeros where nothing moved), ordered as the lists order them, each with the
// columns of kMovementColumns, the notes' counts LANCAMENTOS_PRE_ATIVACAO,
// LANCAMENTOS_APOS_BAIXA and BAIXAS_ANTES_ATIVACAO, and every one of those
// summed over all rows as TOTAL_<column>.
QStringList sqlMovimentacao();

// The figures of a line, in the order of the page and of the CSV.
inline const QStringList kMovementFigures = {
    QStringLiteral("CUSTO_INICIAL"),       QStringLiteral("ADICOES"),
    QStringLiteral("BAIXAS_CUSTO"),        QStringLiteral("CUSTO_FINAL"),
    QStringLiteral("DEPRECIACAO_INICIAL"), QStringLiteral("DEPRECIACAO_PERIODO"),
    QStringLiteral("BAIXAS_DEPRECIACAO"),  QStringLiteral("DEPRECIACAO_FINAL"),
    QStringLiteral("REAVALIACAO_INICIAL"), QStringLiteral("REAVALIACAO_FINAL"),
    QStringLiteral("LIQUIDO_INICIAL"),     QStringLiteral("LIQUIDO_FINAL")};
// The CSV's columns: the category and its figures.
inline const QStringList kMovementColumns = QStringList{QStringLiteral("CATEGORIA")} + kMovementFigures;

// The opening balance is taken at the end of the day before the period starts,
// the closing one at the end of its last day.
inline QDate openingDate(const Choices &c) { return c.movimentoInicial.addDays(-1); }
inline QDate closingDate(const Choices &c) { return c.movimentoFinal; }

// Why the period of `c` cannot be reported (a Portuguese message), or an empty
// text when it can: both dates given, the start on 02/01/0001 or later (the
// day before it must be a date too), the end on 31/12/9999 or earlier and not
// before the start.
QString movementPeriodError(const Choices &c);

// Rebuilds `q` from `savedText` with the ownership filter of the choices.
void prepareMovementStatement(data::Query &q, const QStringList &savedText, const Choices &c);
// Binds company, category, cost object and the two balance dates.
void bindMovementStatement(data::Query &q, const Choices &c);

// The "Período:" line of the header and workbook: "01/01/2024 a 31/12/2024".
QString periodText(const Choices &c);

// The note printed under the total when the data break the report's rules
// (depreciation entries before an asset's activation or after its write-off,
// assets written off before their activation), read from the rows' totals;
// empty when they keep them.
QString movementNote(const data::DataSet &rows);

// The CSV's captions for a spreadsheet by field name: "Custo - Saldo inicial"...
QHash<QString, QString> movementCaptions();

} // namespace asset_list
