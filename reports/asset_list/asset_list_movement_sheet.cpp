// The movement's sheet of the workbook: one table of a row per category, the
// total of the visible rows under it and, when the data break the report's
// rules, the note the printed page gives.
#include "asset_list_sheets.h"

#include "asset_list_movement.h"
#include "data/dataset.h"

namespace asset_list::workbook {

namespace {

class MovementTable : public Table {
public:
    explicit MovementTable(const SheetContext &s)
        : m_f(s.formats), m_rows(s.rows), m_columns(movementColumns()),
          m_sheet(s.wb, QStringLiteral("Movimentação"), int(m_columns.size())), m_sums(m_columns.size(), 0.0)
    {
        worksheet_set_landscape(m_sheet.ws());
        worksheet_fit_to_pages(m_sheet.ws(), 1, 0);  // thirteen columns: printed one page wide, as the report
        worksheet_set_header(m_sheet.ws(), s.header.constData());
        for (const Column &col : m_columns) m_fields << m_rows.fieldByName(QString::fromLatin1(col.field))->index();
        // The headings are the CSV's captions ("Custo - Saldo inicial"), on up to four lines.
        m_sheet.headings(m_columns, m_f, 4);
    }

    void add(int i) override
    {
        for (int col = 0; col < int(m_columns.size()); ++col) {
            const QVariant v = m_rows.value(i, m_fields[col]);
            m_sheet.value(i + 1, col, v, m_columns[col].kind, m_f);
            if (m_columns[col].total == Total::Sum) m_sums[col] += v.toDouble();
        }
    }

    void finish() override
    {
        const int last = m_rows.recordCount();
        m_sheet.filter(int(m_columns.size()), last);
        if (m_rows.recordCount() > 0) {
            const int row = totalRow(m_sheet, m_columns, last, m_sums, m_rows.recordCount(), m_f);
            const QString note = movementNote(m_rows);
            if (!note.isEmpty()) m_sheet.text(row + 1, 0, note, m_f.line, false);
        }
        m_sheet.finish();
    }

private:
    const Formats &m_f;
    const data::DataSet &m_rows;
    const std::span<const Column> m_columns;
    Sheet m_sheet;
    QList<int> m_fields;
    QList<double> m_sums;
};

} // namespace

std::unique_ptr<Table> movementSheet(const SheetContext &s)
{
    return std::make_unique<MovementTable>(s);
}

} // namespace asset_list::workbook
