// The aggregated items' sheet of the workbook (the synthetic layout with
// "Imprimir Agregados"): one table of the items, each beside its main asset,
// read with the statement and the binding the printed sub-report uses as each
// main asset arrives, and the total of the visible rows under it.
#include "asset_list_sheets.h"

#include "asset_list_sql.h"
#include "data/dataset.h"
#include "data/query.h"
#include "reporting/report_error.h"

namespace asset_list::workbook {

namespace {

class AggregateTable : public Table {
public:
    explicit AggregateTable(const SheetContext &s)
        : m_f(s.formats), m_rows(s.rows), m_c(s.choices), m_columns(aggregateColumns()),
          m_sheet(s.wb, QStringLiteral("Agregados"), int(m_columns.size()), &s.companies), m_query(&s.connection),
          m_sums(int(m_columns.size()), 0.0)
    {
        worksheet_set_header(m_sheet.ws(), s.header.constData());
        m_idBem = m_rows.fieldByName(QStringLiteral("ID_BEM"))->index();
        for (const Column &col : m_columns)
            m_assetFields << (col.field[0] == '*' ? m_rows.fieldByName(QString::fromLatin1(col.field + 1))->index() : -1);
        m_sheet.headings(m_columns, m_f);
        m_query.setSql(sqlAgregado());
    }

    void add(int i) override
    {
        const int n = int(m_columns.size());
        bindAggregateStatement(m_query, m_rows.value(i, m_idBem).toDouble(), m_c);
        m_query.open();
        for (int a = 0; a < m_query.recordCount(); ++a, ++m_row) {
            if (m_row >= kMaxRows - 2)
                throw reporting::ReportError(QStringLiteral("Os itens agregados não cabem em uma planilha (no máximo %1 linhas).")
                                                 .arg(kMaxRows - 3));
            ++m_count;
            for (int col = 0; col < n; ++col) {
                const QVariant v = m_assetFields[col] >= 0
                    ? m_rows.value(i, m_assetFields[col])
                    : m_query.value(a, m_query.fieldByName(QString::fromLatin1(m_columns[col].field))->index());
                m_sheet.value(m_row, col, v, m_columns[col].kind, m_f);
                if (m_columns[col].total == Total::Sum) m_sums[col] += v.toDouble();
            }
        }
        m_query.close();
    }

    void finish() override
    {
        const int last = m_row - 1;
        m_sheet.filter(int(m_columns.size()), last);
        if (m_count > 0) totalRow(m_sheet, m_columns, last, m_sums, m_count, m_f);
        m_sheet.finish();
    }

private:
    const Formats &m_f;
    const data::DataSet &m_rows;
    const Choices m_c;
    const std::span<const Column> m_columns;
    Sheet m_sheet;
    data::Query m_query;
    QList<double> m_sums;
    QList<int> m_assetFields;  // in the main asset's row, or -1
    int m_idBem = 0;
    qint64 m_count = 0;
    int m_row = 1;
};

} // namespace

std::unique_ptr<Table> aggregateSheet(const SheetContext &s)
{
    return std::make_unique<AggregateTable>(s);
}

} // namespace asset_list::workbook
