// The lists' sheet of the workbook: one table of a row per asset, the total
// of the visible rows under it and the summary by category under that.
#include "asset_list_sheets.h"

#include "data/dataset.h"
#include "data/staged_file.h"
#include "data/format_settings.h"

namespace asset_list::workbook {

namespace {

// What the table holds, as written: its last row, the count and the sums,
// and per category, in the order they come, the count and the sums.
struct TableFigures {
    struct Summary {
        qint64 count = 0;
        QList<double> sums;
    };
    int last = 0;
    qint64 count = 0;
    QList<double> sums;
    QList<QString> categories;
    QHash<QString, Summary> byCategory;
};

// The summary by category from `row` on: its headings, then a category a row
// with formulas over the table (so that they follow an edit), cached with the
// figures written.
void writeCategorySummary(Sheet &s, std::span<const Column> columns, const TableFigures &t, int row, const Formats &f)
{
    const int n = int(columns.size());
    s.text(row++, 0, QStringLiteral("Resumo por categoria"), f.heading, false);
    int countColumn = 0;
    for (int col = 1; col < n; ++col) {
        if (columns[col].total == Total::Count) {
            countColumn = col;
            s.text(row, col, QStringLiteral("Quantidade"), f.heading);
        } else if (columns[col].total == Total::Sum) {
            s.text(row, col, QString::fromUtf8(columns[col].heading), f.heading);
        }
    }
    s.text(row++, 0, QStringLiteral("Categoria"), f.heading);
    const QString keys = dataRange(1, t.last, true);
    for (const QString &cat : t.categories) {
        const TableFigures::Summary &sc = t.byCategory[cat];
        const QString key = QStringLiteral("$A") + QString::number(row + 1);
        s.text(row, 0, cat, nullptr);
        s.formula(row, countColumn, QStringLiteral("COUNTIFS(%1,%2)").arg(keys, key), double(sc.count), nullptr, 6);
        for (int col = 1; col < n; ++col)
            if (columns[col].total == Total::Sum)
                s.formula(row, col, QStringLiteral("SUMIFS(%1,%2,%3)").arg(dataRange(col, t.last, true), keys, key),
                          cents(sc.sums[col]), f.money, moneyChars(sc.sums[col]));
        ++row;
    }
}

// An asset that yields several analytic rows (one per exit invoice; they
// follow one another) is one row, with its first invoice.
class AssetTable : public Table {
public:
    explicit AssetTable(const SheetContext &s)
        : m_f(s.formats), m_rows(s.rows), m_out(s.out), m_columns(assetColumns(s.choices.formato)),
          m_sheet(s.wb, s.choices.formato == Formato::Analitico ? QStringLiteral("Analítico") : QStringLiteral("Sintético"),
                  int(m_columns.size()), &s.companies)
    {
        if (s.choices.formato != Formato::Analitico) worksheet_set_landscape(m_sheet.ws());
        worksheet_set_header(m_sheet.ws(), s.header.constData());
        m_sheet.headings(m_columns, m_f);
        for (const Column &col : m_columns) m_fields << m_rows.fieldByName(QString::fromLatin1(col.field))->index();
        m_id = m_rows.fieldByName(QStringLiteral("ID_BEM"))->index();
        m_t.sums = QList<double>(int(m_columns.size()), 0.0);
    }

    void add(int i) override
    {
        if (i > 0 && m_rows.value(i, m_id) == m_rows.value(i - 1, m_id)) return;
        const int n = int(m_columns.size());
        const QString cat = m_rows.value(i, m_fields[1]).toString();
        if (!m_t.byCategory.contains(cat)) {
            m_t.categories << cat;
            m_t.byCategory.insert(cat, {0, QList<double>(n, 0.0)});
        }
        const int row = int(m_t.count) + 1;
        refuseWhenItCannotFit(row);
        TableFigures::Summary &sc = m_t.byCategory[cat];
        ++sc.count;
        ++m_t.count;
        for (int col = 0; col < n; ++col) {
            const QVariant v = m_rows.value(i, m_fields[col]);
            m_sheet.value(row, col, v, m_columns[col].kind, m_f);
            if (m_columns[col].total == Total::Sum) {
                m_t.sums[col] += v.toDouble();
                sc.sums[col] += v.toDouble();
            }
        }
        m_t.last = row;
    }

    void finish() override
    {
        m_sheet.filter(int(m_columns.size()), m_t.last);
        if (m_t.count > 0)
            writeCategorySummary(m_sheet, m_columns, m_t, totalRow(m_sheet, m_columns, m_t.last, m_t.sums, m_t.count, m_f) + 1, m_f);
        m_sheet.finish();
    }

private:
    // The table, its total and the summary by category on one sheet: a
    // register that cannot fit is refused as soon as that is certain.
    void refuseWhenItCannotFit(int row) const
    {
        if (qint64(row) + m_t.categories.size() + 6 > kMaxRows)
            m_out.fail(QStringLiteral("a planilha comporta no máximo %1 bens nesta seleção e este relatório tem mais; "
                                      "restrinja a seleção (empresa, categoria, situação)")
                           .arg(data::formatFixed(double(kMaxRows - 6 - m_t.categories.size()), 0, true)));
    }

    const Formats &m_f;
    const data::DataSet &m_rows;
    const data::StagedFile &m_out;
    const std::span<const Column> m_columns;
    Sheet m_sheet;
    QList<int> m_fields;
    int m_id = 0;
    TableFigures m_t;
};

} // namespace

std::unique_ptr<Table> assetSheet(const SheetContext &s)
{
    return std::make_unique<AssetTable>(s);
}

} // namespace asset_list::workbook
