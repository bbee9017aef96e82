// "Movimentação do Imobilizado": the check of its period, the preparing and
// binding of its statement, its note and its workbook.
#include "asset_list_movement.h"

#include "asset_list_sql.h"
#include "asset_list_xlsx.h"
#include "data/dataset.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "session/db_helpers.h"

#include <xlsxwriter.h>

#include <QDateTime>

#include <algorithm>

namespace asset_list {

QString movementPeriodError(const Choices &c)
{
    const QDate &de = c.movimentoInicial, &ate = c.movimentoFinal;
    if (!de.isValid() || !ate.isValid()) return QStringLiteral("Informe o período da movimentação (de … até).");
    // The opening balance is taken on the day before the start.
    if (de <= QDate(1, 1, 1) || ate > QDate(9999, 12, 31))
        return QStringLiteral("Período inválido: as datas devem estar entre 02/01/0001 e 31/12/9999.");
    if (ate < de)
        return QStringLiteral("Período inválido: a data final (%1) é anterior à inicial (%2).")
            .arg(data::formatDate(ate), data::formatDate(de));
    return QString();
}

void prepareMovementStatement(data::Query &q, const QStringList &savedText, const Choices &c)
{
    q.close();
    q.clearSql();
    q.setSql(savedText);
    if (c.tipo != Tipo::Todos) {
        session::SubstituiSQL(q, kFiltro4, kTextoFiltro4);
        q.paramByName(QStringLiteral("FILTRO_CATEGORIA")).setAsInteger(c.tipo == Tipo::Proprio ? 0 : 1);
    }
}

void bindMovementStatement(data::Query &q, const Choices &c)
{
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(c.empresa);
    q.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(c.categoria);
    q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(c.objetoCusto);
    q.paramByName(QStringLiteral("DATA_SALDO_INICIAL")).setAsDate(openingDate(c));
    q.paramByName(QStringLiteral("DATA_SALDO_FINAL")).setAsDate(closingDate(c));
}

QString periodText(const Choices &c)
{
    return data::formatDate(c.movimentoInicial) + QStringLiteral(" a ") + data::formatDate(c.movimentoFinal);
}

QString movementNote(const data::DataSet &rows)
{
    if (rows.recordCount() == 0) return QString();
    const auto count = [&rows](const char *field) {
        return qRound64(rows.value(0, rows.fieldByName(QString::fromLatin1(field))->index()).toDouble());
    };
    const auto counted = [](qint64 n, const QString &one, const QString &many) {
        return QString::number(n) + u' ' + (n == 1 ? one : many);
    };
    QStringList parts;
    if (const qint64 n = count("TOTAL_LANCAMENTOS_ANTES_ATIVACAO"))
        parts << counted(n, QStringLiteral("lançamento de depreciação anterior à ativação do bem, somado aos saldos"),
                         QStringLiteral("lançamentos de depreciação anteriores à ativação do bem, somados aos saldos"));
    if (const qint64 n = count("TOTAL_LANCAMENTOS_APOS_BAIXA"))
        parts << counted(n, QStringLiteral("lançamento de depreciação posterior à baixa do bem, fora dos saldos"),
                         QStringLiteral("lançamentos de depreciação posteriores à baixa do bem, fora dos saldos"));
    if (const qint64 n = count("TOTAL_BAIXAS_ANTES_ATIVACAO"))
        parts << counted(n, QStringLiteral("bem baixado antes da ativação, fora da movimentação"),
                         QStringLiteral("bens baixados antes da ativação, fora da movimentação"));
    if (parts.isEmpty()) return QString();
    return QStringLiteral("Observação: ") + parts.join(QStringLiteral("; ")) + u'.';
}

namespace {

struct Heading {
    const char *group;  // UTF-8; over the columns up to the next group
    const char *column;
};

// Under the category, one heading per figure of kMovementFigures.
const Heading kHeadings[] = {
    {"Custo", "Saldo inicial"},
    {nullptr, "Adições"},
    {nullptr, "Baixas"},
    {nullptr, "Saldo final"},
    {"Depreciação acumulada", "Saldo inicial"},
    {nullptr, "Depreciação do período"},
    {nullptr, "Baixas"},
    {nullptr, "Saldo final"},
    {"Reavaliação líquida", "Saldo inicial"},
    {nullptr, "Saldo final"},
    {"Valor líquido contábil", "Inicial"},
    {nullptr, "Final"},
};

} // namespace

QHash<QString, QString> movementCaptions()
{
    QHash<QString, QString> out{{QStringLiteral("CATEGORIA"), QStringLiteral("Categoria")}};
    QString group;
    for (qsizetype k = 0; k < kMovementFigures.size(); ++k) {
        if (kHeadings[k].group) group = QString::fromUtf8(kHeadings[k].group);
        out.insert(kMovementFigures[k], group + QStringLiteral(" - ") + QString::fromUtf8(kHeadings[k].column));
    }
    return out;
}

void writeMovementXlsx(const QString &path, data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    writeWorkbookFile(path, [&](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Movimentação");
        if (!ws) throw std::bad_alloc();
        worksheet_set_landscape(ws);
        worksheet_set_paper(ws, 9);  // A4
        lxw_format *title = workbook_add_format(wb);
        format_set_bold(title);
        format_set_font_size(title, 14);
        lxw_format *line = workbook_add_format(wb);
        format_set_italic(line);
        lxw_format *group = workbook_add_format(wb);
        format_set_bold(group);
        format_set_align(group, LXW_ALIGN_CENTER_ACROSS);
        lxw_format *heading = workbook_add_format(wb);
        format_set_bold(heading);
        format_set_text_wrap(heading);
        format_set_bottom(heading, LXW_BORDER_THIN);
        lxw_format *money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        lxw_format *totalLabel = workbook_add_format(wb);
        format_set_bold(totalLabel);
        format_set_top(totalLabel, LXW_BORDER_THIN);
        lxw_format *total = workbook_add_format(wb);
        format_set_num_format(total, "#,##0.00");
        format_set_bold(total);
        format_set_top(total, LXW_BORDER_THIN);
        const auto text = [ws](int row, int col, const QString &s, lxw_format *f) {
            worksheet_write_string(ws, row, col, s.toUtf8().constData(), f);
        };

        const HeaderTexts t = headerTexts(connection, c, Formato::Movimentacao);
        text(0, 0, QStringLiteral("Movimentação do Imobilizado"), title);
        const QStringList lines = {QStringLiteral("Empresa: ") + t.empresa,
                                   QStringLiteral("Objeto Custo: ") + t.objetoCusto,
                                   QStringLiteral("Período: ") + t.opcao,
                                   QStringLiteral("Categoria: ") + t.categoria,
                                   QStringLiteral("Tipo: ") + t.tipo,
                                   QStringLiteral("Usuário: ") + session::GetUsuarioBanco(connection),
                                   QStringLiteral("Emissão: ")
                                       + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))};
        int row = 1;
        for (const QString &l : lines) text(row++, 0, l, line);

        const int n = int(kMovementFigures.size());
        ++row;
        for (int k = 0; k < n; ++k) {
            // a group's name centred across its columns
            const QString g = kHeadings[k].group ? QString::fromUtf8(kHeadings[k].group) : QString();
            if (g.isEmpty()) worksheet_write_blank(ws, row, k + 1, group);
            else text(row, k + 1, g, group);
        }
        const int headingRow = ++row;
        text(headingRow, 0, QStringLiteral("Categoria"), heading);
        for (int k = 0; k < n; ++k) text(headingRow, k + 1, QString::fromUtf8(kHeadings[k].column), heading);
        worksheet_freeze_panes(ws, headingRow + 1, 1);

        const int categoria = rows.fieldByName(QStringLiteral("CATEGORIA"))->index();
        QList<int> figures, totals;
        for (const QString &f : kMovementFigures) {
            figures << rows.fieldByName(f)->index();
            totals << rows.fieldByName(QStringLiteral("TOTAL_") + f)->index();
        }
        qsizetype categoryWidth = 12;
        int widest = 14;
        for (int i = 0; i < rows.recordCount(); ++i) {
            const QString cat = rows.value(i, categoria).toString();
            categoryWidth = std::max(categoryWidth, cat.size());
            text(headingRow + 1 + i, 0, cat, nullptr);
            for (int k = 0; k < n; ++k) {
                const double v = rows.value(i, figures[k]).toDouble();
                worksheet_write_number(ws, headingRow + 1 + i, k + 1, v, money);
                widest = std::max(widest, int(data::formatFixed(v, 2, true).size()));
            }
        }
        const int totalRow = headingRow + 1 + int(rows.recordCount());
        text(totalRow, 0, QStringLiteral("Total"), totalLabel);
        for (int k = 0; k < n; ++k) {
            // over the rows above, carrying the statement's total for readers that do not compute
            const double v = rows.recordCount() ? rows.value(0, totals[k]).toDouble() : 0.0;
            const QString expr = rows.recordCount()
                ? QStringLiteral("SUM(%1%2:%1%3)").arg(columnName(k + 1)).arg(headingRow + 2).arg(totalRow)
                : QStringLiteral("0");
            worksheet_write_formula_num(ws, totalRow, k + 1, expr.toUtf8().constData(), total,
                                        QString::number(v, 'f', 2).toDouble());
            widest = std::max(widest, int(data::formatFixed(v, 2, true).size()));
        }
        const QString note = movementNote(rows);
        if (!note.isEmpty()) text(totalRow + 2, 0, note, line);
        worksheet_set_column(ws, 0, 0, std::min<double>(categoryWidth + 3, 60), nullptr);
        worksheet_set_column(ws, 1, n, widest + 3, nullptr);
    });
}

} // namespace asset_list
