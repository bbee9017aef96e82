#include "asset_list_xlsx.h"

#include "asset_list_movement.h"
#include "asset_list_sql.h"
#include "data/c_numeric_locale.h"
#include "data/dataset.h"
#include "data/staged_file.h"
#include "data/format_settings.h"
#include "data/temporary_folder.h"
#include "data/query.h"
#include "reporting/report_error.h"
#include "session/db_helpers.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QHash>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace asset_list {

namespace {

using reporting::ReportError;

// How a column's values are written.
enum class Kind {
    Plain,      // as the value comes: number, date or text
    Company,    // the company's code, which the statement pads: code and name
    Money,      // number, "R$ #,##0.00"
    Rate,       // a rate in percent points (20 = 20 %): a percentage cell
    Date,       // date, "dd/mm/yyyy"
    Years,      // number, as many decimals as it has
    ExitValue,  // the exit invoice's value, which the statement formats as "R$ 1.234,50"
};

// What the total row and the summary by category hold in a column.
enum class Total {
    None,
    Sum,    // a sum of the visible rows
    Count,  // the number of visible assets
};

struct Column {
    const char *heading;  // UTF-8
    const char *field;
    Kind kind = Kind::Plain;
    Total total = Total::None;
};

// The columns every table of the workbook starts with, so that a user can
// filter by company and by category.
const Column kEmpresa = {"Empresa", "CODIGO_EMPRESA", Kind::Company};
const Column kCategoria = {"Categoria", "CATEGORIA"};

// The seventeen columns of the synthetic layout, in its order.
const Column kSintetico[] = {
    kEmpresa,
    kCategoria,
    {"Bem", "CODIGO_BEM", Kind::Plain, Total::Count},
    {"Descrição", "BEM"},
    {"Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Ativação", "DATA_ATIVACAO", Kind::Date},
    {"Data Baixa", "DATA_BAIXA", Kind::Date},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::Sum},
    {"Taxa Depreciação", "TAXA_DEPRECIACAO", Kind::Rate},
    {"Valor Mercado", "VALOR_MERCADO", Kind::Money, Total::Sum},
    {"Base Depreciação", "VALOR_BASE_DEPRECIACAO", Kind::Money, Total::Sum},
    {"Vlr. Depreciação", "VALOR_DEPRECIACAO_ACUMULADA", Kind::Money, Total::Sum},
    {"Valor Reavaliação", "VALOR_REAVALIACAO", Kind::Money, Total::Sum},
    {"Base Reavaliação", "VALOR_BASE_REAVALIACAO", Kind::Money, Total::Sum},
    {"Vlr. Depreciação Reavaliação", "VALOR_DEPRECIACAO_REAVA", Kind::Money, Total::Sum},
    {"Valor Residual", "VALOR_RESIDUAL", Kind::Money, Total::Sum},
    {"Tempo Residual", "TEMPO_RESIDUAL", Kind::Years},
    {"Depreciação Reavaliação Normal", "TAXA_DEPRECIACAO_NORMAL", Kind::Rate},
    {"Depreciação Reavaliação Anual", "TAXA_ANUAL_REAVALIACAO", Kind::Rate},
};

// Every field of the analytic asset block, in the block's reading order.
const Column kAnalitico[] = {
    kEmpresa,
    kCategoria,
    {"Bem", "BEM", Kind::Plain, Total::Count},
    {"Marca", "MARCA"},
    {"Modelo", "MODELO"},
    {"Data Ativação", "DATA_ATIVACAO", Kind::Date},
    {"No Série", "NUMERO_SERIE"},
    {"No Placa (Registro)", "NUMERO_PLACA_REGISTRO"},
    {"Vr. Mercado", "VALOR_MERCADO", Kind::Money},
    {"Obj. Custo", "OBJETO_CUSTO"},
    {"Local", "LOCAL"},
    {"Data Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Fornecedor", "FORNECEDOR"},
    {"Nota", "NOTA"},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::Sum},
    {"Valor Base", "VALOR_BASE_DEPRECIACAO", Kind::Money},
    {"Vida Útil (anos)", "VIDA_UTIL", Kind::Years},
    {"Taxa Depreciação", "TAXA_DEPRECIACAO", Kind::Rate},
    {"Acumulada", "VALOR_DEPRECIACAO_ACUMULADA", Kind::Money, Total::Sum},
    {"Acumulada em", "DATA_ACUMULADA", Kind::Date},
    {"Valor Base (Reavaliação)", "VALOR_BASE_REAVALIACAO", Kind::Money},
    {"Tempo Residual (anos)", "TEMPO_RESIDUAL", Kind::Years},
    {"Acumulada (Reavaliação)", "VALOR_DEPRECIACAO_REAVA", Kind::Money},
    {"Valor Residual", "VALOR_RESIDUAL", Kind::Money, Total::Sum},
    {"Taxa depreciação Reavaliação", "TAXA_DEPRECIACAO_NORMAL", Kind::Rate},
    {"Taxa anual após Reavaliação", "TAXA_ANUAL_REAVALIACAO", Kind::Rate},
    {"Data Baixa", "DATA_BAIXA", Kind::Date},
    {"Tipo Baixa", "TIPO_BAIXA"},
    {"Nota Saída", "NOTA_SAIDA"},
    {"Valor Nota Saída", "VALOR_TOTAL", Kind::ExitValue},
};

// The aggregated items, each beside its main asset (fields of the main
// asset's row are marked by a leading "*").
const Column kAgregados[] = {
    {"Empresa", "*CODIGO_EMPRESA", Kind::Company},
    {"Bem", "*CODIGO_BEM"},
    {"Descrição do Bem", "*BEM"},
    {"Código", "CODIGO_BEM", Kind::Plain, Total::Count},
    {"Descrição", "DESCRICAO_BEM"},
    {"Data Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Data Ativação", "DATA_ATIVACAO", Kind::Date},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::Sum},
    {"Base Depreciação", "VALOR_BASE_DEPRECIACAO", Kind::Money, Total::Sum},
};

// A worksheet the library could not begin: its working file (see
// WorkbookFile) could not be created.
struct WorksheetNotBegun {};

// A sheet holds at most this many rows, headings included.
constexpr int kMaxRows = 1048576;

// A sum as the printed total shows it: amounts have two decimals, so the
// binary rest of adding them goes.
double cents(double v)
{
    return QString::number(v, 'f', 2).toDouble();
}

struct Formats {
    lxw_format *title, *line, *heading, *wrappedHeading, *money, *date, *rate, *code;
    lxw_format *label, *sum, *count;  // the total row
};

lxw_format *format(lxw_workbook *wb, const char *numFormat, bool bold = false, bool topBorder = false)
{
    lxw_format *f = workbook_add_format(wb);
    if (numFormat) format_set_num_format(f, numFormat);
    if (bold) format_set_bold(f);
    if (topBorder) format_set_top(f, LXW_BORDER_THIN);
    return f;
}

// Money in the user's spreadsheet conventions, after "R$".
const char *const kMoneyFormat = "\"R$ \"#,##0.00";

Formats makeFormats(lxw_workbook *wb)
{
    Formats f{};
    f.title = format(wb, nullptr, true);
    format_set_font_size(f.title, 14);
    f.line = format(wb, nullptr);
    format_set_italic(f.line);
    f.heading = format(wb, nullptr, true);
    format_set_bottom(f.heading, LXW_BORDER_THIN);
    f.wrappedHeading = format(wb, nullptr, true);
    format_set_bottom(f.wrappedHeading, LXW_BORDER_THIN);
    format_set_text_wrap(f.wrappedHeading);
    format_set_align(f.wrappedHeading, LXW_ALIGN_VERTICAL_TOP);
    f.money = format(wb, kMoneyFormat);
    f.date = format(wb, "dd/mm/yyyy");
    f.rate = format(wb, "0.00%");
    f.code = format(wb, nullptr);
    f.label = format(wb, nullptr, true, true);
    f.sum = format(wb, kMoneyFormat, true, true);
    f.count = format(wb, "\"Quantidade: \"0", true, true);
    return f;
}

// A company's code and name as the company list writes them ("01 - Alfa
// Ltda"), by code; read once for the workbook.
using CompanyNames = QHash<int, QString>;

CompanyNames companyNames(data::Connection &connection)
{
    data::Query q(&connection);
    q.setSql({QStringLiteral("SELECT /*PRG# 7740*/ CODIGO_EMPRESA,"),
              QStringLiteral("       TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL NOME"),
              QStringLiteral("  FROM ATRIO_FIS.EMPRESA")});
    q.open();
    CompanyNames names;
    const int code = q.fieldByName(QStringLiteral("CODIGO_EMPRESA"))->index();
    const int name = q.fieldByName(QStringLiteral("NOME"))->index();
    for (int i = 0; i < q.recordCount(); ++i) names.insert(q.value(i, code).toInt(), q.value(i, name).toString().trimmed());
    return names;
}

// One worksheet and the widths its columns need, in characters.
class Sheet {
public:
    Sheet(lxw_workbook *wb, const QString &name, int columns, const CompanyNames *companies = nullptr)
        : m_ws(workbook_add_worksheet(wb, name.toUtf8().constData())), m_width(columns, 0), m_companies(companies)
    {
        if (!m_ws) throw WorksheetNotBegun();
        worksheet_set_paper(m_ws, 9);  // A4
    }

    lxw_worksheet *ws() const { return m_ws; }

    void fit(int col, qsizetype chars) { m_width[col] = std::max(m_width[col], int(chars)); }

    void text(int row, int col, const QString &s, lxw_format *f, bool measure = true)
    {
        // A text is a text cell whatever it starts with: no spreadsheet runs it.
        worksheet_write_string(m_ws, row, col, s.toUtf8().constData(), f);
        if (measure) fit(col, s.size());
    }
    void number(int row, int col, double v, lxw_format *f, qsizetype chars)
    {
        worksheet_write_number(m_ws, row, col, v, f);
        fit(col, chars);
    }
    void formula(int row, int col, const QString &expr, double cached, lxw_format *f, qsizetype chars)
    {
        worksheet_write_formula_num(m_ws, row, col, expr.toUtf8().constData(), f, cached);
        fit(col, chars);
    }

    // A value of the statement, typed after its column's kind; NULL stays an empty cell.
    void value(int row, int col, const QVariant &v, Kind kind, const Formats &f)
    {
        if (!v.isValid() || v.isNull()) return;
        switch (kind) {
        case Kind::Money:
            return number(row, col, v.toDouble(), f.money, data::formatFixed(v.toDouble(), 2, true).size() + 3);
        case Kind::Rate: {
            // A percentage cell holds the fraction; the text keeps it free of binary rest.
            const double fraction = QString::number(v.toDouble() / 100.0, 'g', 15).toDouble();
            return number(row, col, fraction, f.rate, data::formatFixed(v.toDouble(), 2, false).size() + 1);
        }
        case Kind::Years:
            return number(row, col, v.toDouble(), nullptr, QString::number(v.toDouble(), 'g', 15).size());
        case Kind::Company: {
            const QString code = v.toString().trimmed();
            return text(row, col, m_companies ? m_companies->value(code.toInt(), code) : code, f.code);
        }
        case Kind::ExitValue: {
            QString t = v.toString();
            t.remove(QStringLiteral("R$"));
            t = t.trimmed();
            if (t.isEmpty()) return;
            bool ok = false;
            const double amount = QString(t).remove(u'.').replace(u',', u'.').toDouble(&ok);
            // A value too large for the statement's format comes as "#" signs: kept as the text.
            if (ok) return number(row, col, amount, f.money, data::formatFixed(amount, 2, true).size() + 3);
            return text(row, col, v.toString(), nullptr);
        }
        case Kind::Date:
        case Kind::Plain:
            break;
        }
        switch (v.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
            worksheet_write_datetime(m_ws, row, col, &dt, f.date);
            return fit(col, 10);
        }
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return number(row, col, v.toDouble(), nullptr, QString::number(v.toDouble(), 'g', 15).size());
        default:
            return text(row, col, v.toString(), nullptr);
        }
    }

    // The table's headings in the first row, frozen alone, again on every
    // printed page; long headings may be wrapped on `lines` lines, the column
    // as wide as their longest word. Written before the rows: the sheet is
    // written out as its rows come, so no row may be written after a later one.
    void headings(std::span<const Column> columns, const Formats &f, int lines = 1)
    {
        if (lines > 1) worksheet_set_row(m_ws, 0, 15.0 * lines, nullptr);
        for (int c = 0; c < int(columns.size()); ++c) {
            const QString h = QString::fromUtf8(columns[c].heading);
            text(0, c, h, lines > 1 ? f.wrappedHeading : f.heading, false);
            qsizetype chars = h.size();
            if (lines > 1) {
                chars = 0;
                for (const QString &word : h.split(u' ')) chars = std::max(chars, word.size());
            }
            fit(c, chars + 2);  // bold, and room for the filter button
        }
        worksheet_freeze_panes(m_ws, 1, 0);
        worksheet_repeat_rows(m_ws, 0, 0);
    }

    // The filter over the headings and the data rows down to `lastRow`.
    void filter(int columns, int lastRow) { worksheet_autofilter(m_ws, 0, 0, std::max(0, lastRow), columns - 1); }

    void finish()
    {
        for (int c = 0; c < m_width.size(); ++c)
            worksheet_set_column(m_ws, c, c, std::min(m_width[c] + 3, 60), nullptr);
    }

private:
    lxw_worksheet *m_ws;
    QList<int> m_width;
    const CompanyNames *m_companies;
};

// The report's choices as the printed header gives them, a caption and its
// value each.
QList<std::pair<QString, QString>> choiceLines(data::Connection &connection, const Choices &c)
{
    const HeaderTexts t = headerTexts(connection, c, c.formato);
    QList<std::pair<QString, QString>> lines = {
        {QStringLiteral("Empresa:"), t.empresa},   {QStringLiteral("Objeto Custo:"), t.objetoCusto},
        {QStringLiteral("Opção:"), t.opcao},       {QStringLiteral("Categoria:"), t.categoria},
        {QStringLiteral("Tipo:"), t.tipo}};
    if (c.formato == Formato::Sintetico)
        lines.append({QStringLiteral("Imprimir Agregados:"), c.imprimirAgregado ? QStringLiteral("Sim") : QStringLiteral("Não")});
    if (c.formato == Formato::Movimentacao) lines[2].first = QStringLiteral("Período:");
    return lines;
}

QString reportTitle(const Choices &c)
{
    switch (c.formato) {
    case Formato::Analitico: return QStringLiteral("Relação de Bens - Analítico");
    case Formato::Sintetico: return QStringLiteral("Relação de Bens - Sintético");
    case Formato::Movimentacao: break;
    }
    return QStringLiteral("Movimentação do Imobilizado");
}

// The printed page header of every sheet: the title at the left, the choices
// at the right, within the 255 characters a header may hold.
QByteArray pageHeader(const QString &title, const QList<std::pair<QString, QString>> &lines)
{
    QStringList parts;
    for (const auto &[caption, value] : lines) parts << caption + u' ' + value;
    QString choices = parts.join(QStringLiteral(" | "));
    auto escaped = [](QString t) { return t.replace(u'&', QStringLiteral("&&")); };
    const QString head = QStringLiteral("&L&B") + escaped(title) + QStringLiteral("&B&R&8");
    QString text = head + escaped(choices);
    while (text.toUtf8().size() > 255) {
        choices.chop(1);
        text = head + escaped(choices.trimmed() + QChar(0x2026));
    }
    return text.toUtf8();
}

// The sheet of the choices: the title, then a caption and its value a row,
// then who printed it and when.
void writeChoices(lxw_workbook *wb, const Formats &f, data::Connection &connection, const Choices &c,
                  const QList<std::pair<QString, QString>> &lines)
{
    Sheet s(wb, QStringLiteral("Escolhas"), 2);
    s.text(0, 0, reportTitle(c), f.title, false);
    QList<std::pair<QString, QString>> all = lines;
    all.append({QStringLiteral("Usuário:"), session::GetUsuarioBanco(connection)});
    all.append({QStringLiteral("Emissão:"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))});
    int row = 2;
    for (const auto &[caption, value] : all) {
        s.text(row, 0, caption, f.heading);
        s.text(row++, 1, value, f.line);
    }
    s.finish();
}

// The cells of column `col` in the table's data rows, the headings being
// row 1: "F2:F41", or "$F$2:$F$41".
QString dataRange(int col, int last, bool absolute = false)
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    const QString c = d + columnName(col) + d;
    return c + QStringLiteral("2:") + c + QString::number(last + 1);
}

// The totals of what the filter leaves visible, two rows under the table.
// Returns the row after them.
int totalRow(Sheet &s, std::span<const Column> columns, int last, const QList<double> &sums, qint64 count,
             const Formats &f)
{
    const int row = last + 2;
    s.text(row, 0, QStringLiteral("Total"), f.label, false);
    for (int col = 1; col < int(columns.size()); ++col) {
        const QString range = dataRange(col, last);
        if (columns[col].total == Total::Count)
            s.formula(row, col, QStringLiteral("SUBTOTAL(103,%1)").arg(range), double(count), f.count,
                      12 + QString::number(count).size());
        else if (columns[col].total == Total::Sum)
            s.formula(row, col, QStringLiteral("SUBTOTAL(109,%1)").arg(range), cents(sums[col]), f.sum,
                      data::formatFixed(sums[col], 2, true).size() + 3);
    }
    return row + 1;
}

// What the layout's table holds, as written: its last row, the count and the
// sums, and per category, in the order they come, the count and the sums.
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
                          cents(sc.sums[col]), f.money, data::formatFixed(sc.sums[col], 2, true).size() + 3);
        ++row;
    }
}

// A sheet's table, written a row of the data set at a time as the rows
// arrive (the sheet keeps only its current row in memory), and closed with
// what goes under it once the last row has come.
class Table {
public:
    virtual ~Table() = default;
    virtual void add(int i) = 0;
    virtual void finish() = 0;
};

// The layout's sheet: one table of one row per asset, the total of the
// visible rows under it, and the summary by category under that. An asset
// that yields several analytic rows (one per exit invoice; they follow one
// another) is one row, with its first invoice.
class AssetTable : public Table {
public:
    AssetTable(lxw_workbook *wb, const Formats &f, const CompanyNames &companies, const data::DataSet &rows,
               const Choices &c, const QByteArray &header, const data::StagedFile &out)
        : m_f(f), m_rows(rows), m_out(out),
          m_columns(c.formato == Formato::Analitico ? std::span<const Column>(kAnalitico) : std::span<const Column>(kSintetico)),
          m_sheet(wb, c.formato == Formato::Analitico ? QStringLiteral("Analítico") : QStringLiteral("Sintético"),
                  int(m_columns.size()), &companies)
    {
        if (c.formato != Formato::Analitico) worksheet_set_landscape(m_sheet.ws());
        worksheet_set_header(m_sheet.ws(), header.constData());
        m_sheet.headings(m_columns, f);
        for (const Column &col : m_columns) m_fields << rows.fieldByName(QString::fromLatin1(col.field))->index();
        m_id = rows.fieldByName(QStringLiteral("ID_BEM"))->index();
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
        // The table, its total and the summary by category on one sheet: a
        // register that cannot fit is refused as soon as that is certain.
        if (qint64(row) + m_t.categories.size() + 6 > kMaxRows)
            m_out.fail(QStringLiteral("a planilha comporta no máximo %1 bens nesta seleção e este relatório tem mais; "
                                      "restrinja a seleção (empresa, categoria, situação)")
                           .arg(data::formatFixed(double(kMaxRows - 6 - m_t.categories.size()), 0, true)));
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
    const Formats &m_f;
    const data::DataSet &m_rows;
    const data::StagedFile &m_out;
    const std::span<const Column> m_columns;
    Sheet m_sheet;
    QList<int> m_fields;
    int m_id = 0;
    TableFigures m_t;
};

// The aggregated items' sheet: one table of the items, each beside its main
// asset, read with the statement and the binding the printed sub-report uses
// as each main asset arrives.
class AggregateTable : public Table {
public:
    AggregateTable(lxw_workbook *wb, const Formats &f, const CompanyNames &companies, data::Connection &connection,
                   const data::DataSet &rows, const Choices &c, const QByteArray &header)
        : m_f(f), m_rows(rows), m_c(c), m_sheet(wb, QStringLiteral("Agregados"), int(std::size(kAgregados)), &companies),
          m_query(&connection), m_sums(int(std::size(kAgregados)), 0.0)
    {
        worksheet_set_header(m_sheet.ws(), header.constData());
        m_idBem = rows.fieldByName(QStringLiteral("ID_BEM"))->index();
        for (const Column &col : kAgregados)
            m_assetFields << (col.field[0] == '*' ? rows.fieldByName(QString::fromLatin1(col.field + 1))->index() : -1);
        m_sheet.headings(kAgregados, f);
        m_query.setSql(sqlAgregado());
    }

    void add(int i) override
    {
        const std::span<const Column> columns(kAgregados);
        const int n = int(columns.size());
        bindAggregateStatement(m_query, m_rows.value(i, m_idBem).toDouble(), m_c);
        m_query.open();
        for (int a = 0; a < m_query.recordCount(); ++a, ++m_row) {
            if (m_row >= kMaxRows - 2)
                throw ReportError(QStringLiteral("Os itens agregados não cabem em uma planilha (no máximo %1 linhas).")
                                      .arg(kMaxRows - 3));
            ++m_count;
            for (int col = 0; col < n; ++col) {
                const QVariant v = m_assetFields[col] >= 0
                    ? m_rows.value(i, m_assetFields[col])
                    : m_query.value(a, m_query.fieldByName(QString::fromLatin1(columns[col].field))->index());
                m_sheet.value(m_row, col, v, columns[col].kind, m_f);
                if (columns[col].total == Total::Sum) m_sums[col] += v.toDouble();
            }
        }
        m_query.close();
    }

    void finish() override
    {
        const int last = m_row - 1;
        m_sheet.filter(int(std::size(kAgregados)), last);
        if (m_count > 0) totalRow(m_sheet, kAgregados, last, m_sums, m_count, m_f);
        m_sheet.finish();
    }

private:
    const Formats &m_f;
    const data::DataSet &m_rows;
    const Choices m_c;
    Sheet m_sheet;
    data::Query m_query;
    QList<double> m_sums;
    QList<int> m_assetFields;  // in the main asset's row, or -1
    int m_idBem = 0;
    qint64 m_count = 0;
    int m_row = 1;
};

// The movement's sheet: one table of one row per category, the total of the
// visible rows under it and, when the data break the report's rules, the
// note the printed page gives.
class MovementTable : public Table {
public:
    MovementTable(lxw_workbook *wb, const Formats &f, const data::DataSet &rows, const QByteArray &header)
        : m_f(f), m_rows(rows), m_sheet(wb, QStringLiteral("Movimentação"), int(kMovementColumns.size()))
    {
        // The headings are the CSV's captions ("Custo - Saldo inicial").
        const QHash<QString, QString> captions = movementCaptions();
        for (const QString &field : kMovementColumns) m_texts << field.toLatin1() << captions.value(field).toUtf8();
        for (qsizetype k = 0; k < kMovementColumns.size(); ++k)
            m_columns.append(k == 0 ? Column{m_texts[1].constData(), m_texts[0].constData()}
                                    : Column{m_texts[2 * k + 1].constData(), m_texts[2 * k].constData(), Kind::Money, Total::Sum});
        worksheet_set_landscape(m_sheet.ws());
        worksheet_fit_to_pages(m_sheet.ws(), 1, 0);  // thirteen columns: printed one page wide, as the report
        worksheet_set_header(m_sheet.ws(), header.constData());
        for (const Column &col : m_columns) m_fields << rows.fieldByName(QString::fromLatin1(col.field))->index();
        m_sheet.headings(m_columns, f, 4);
        m_sums = QList<double>(m_columns.size(), 0.0);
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
    Sheet m_sheet;
    QList<QByteArray> m_texts;  // the columns' headings and fields point into these
    QList<Column> m_columns;
    QList<int> m_fields;
    QList<double> m_sums;
};


// libxlsxwriter prints its errors, in English, on standard error; the caller
// tells the cause in Portuguese. Kept off while the library may print.
class LibraryMessagesMuted {
public:
    LibraryMessagesMuted()
    {
        std::fflush(stderr);
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~LibraryMessagesMuted()
    {
        std::fflush(stderr);
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    LibraryMessagesMuted(const LibraryMessagesMuted &) = delete;
    LibraryMessagesMuted &operator=(const LibraryMessagesMuted &) = delete;

private:
    int m_saved = -1;
};

struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const
    {
        LibraryMessagesMuted muted;
        workbook_close(wb);
    }
};

// The workbook's working files could not be made.
[[noreturn]] void noWorkingFiles(const data::StagedFile &out)
{
    out.fail(QStringLiteral("não foi possível criar os arquivos provisórios da planilha na pasta temporária "
                            "%1 (variável TMPDIR); verifique se ela existe, aceita gravação e tem espaço livre")
                 .arg(data::temporaryFolder()));
}

// A workbook of libxlsxwriter written into a staged file, which the library
// writes by its name through the staged file's descriptor when it is closed.
class WorkbookFile {
public:
    explicit WorkbookFile(const data::StagedFile &out) : m_out(out)
    {
        // Its working files go to the temporary folder the user chose (TMPDIR), not always /tmp.
        m_tmpdir = QFile::encodeName(data::temporaryFolder());
        lxw_workbook_options options{};
        options.tmpdir = m_tmpdir.data();
        // Each row leaves memory for the working file once the next one is
        // begun: a register of any size takes the memory of one row.
        options.constant_memory = LXW_TRUE;
        m_wb.reset(workbook_new_opt(QFile::encodeName(out.pathThroughDescriptor()).constData(), &options));
        if (!m_wb) throw std::bad_alloc();
    }

    // A step of filling the workbook. The library formats cells with the C
    // library: a decimal comma of the user's locale would corrupt every number
    // of the file.
    void step(const std::function<void(lxw_workbook *)> &fill)
    {
        const data::ScopedCNumericLocale cNumbers;
        LibraryMessagesMuted muted;
        try {
            fill(m_wb.get());
        } catch (const WorksheetNotBegun &) {
            noWorkingFiles(m_out);
        }
    }

    // Writes the whole workbook into the staged file.
    void close()
    {
        lxw_error error;
        {
            const data::ScopedCNumericLocale cNumbers;
            LibraryMessagesMuted muted;
            error = workbook_close(m_wb.release());
        }
        if (error == LXW_ERROR_CREATING_TMPFILE) noWorkingFiles(m_out);
        if (error != LXW_NO_ERROR)
            m_out.fail(QStringLiteral("falha na gravação; verifique o espaço livre no disco (código %1 "
                                      "da biblioteca de planilhas)")
                           .arg(int(error)));
    }

private:
    const data::StagedFile &m_out;
    QByteArray m_tmpdir;
    // Closed unfinished when a failure leaves it: into the staged file, which goes.
    std::unique_ptr<lxw_workbook, WorkbookCloser> m_wb;
};

} // namespace

struct AssetListWorkbook::Parts {
    Parts(data::StagedFile &out, const data::DataSet &rows) : out(out), file(out), rows(rows) {}
    data::StagedFile &out;
    WorkbookFile file;
    const data::DataSet &rows;
    Formats f{};
    CompanyNames companies;
    std::vector<std::unique_ptr<Table>> tables;
    int next = 0;  // the first row of the data set not yet written
};

AssetListWorkbook::AssetListWorkbook(data::StagedFile &out, data::Connection &connection, const data::DataSet &rows,
                                     const Choices &c)
    : m(std::make_unique<Parts>(out, rows))
{
    m->file.step([&](lxw_workbook *wb) {
        m->f = makeFormats(wb);
        const QList<std::pair<QString, QString>> choices = choiceLines(connection, c);
        const QByteArray header = pageHeader(reportTitle(c), choices);
        if (c.formato == Formato::Movimentacao) {
            m->tables.push_back(std::make_unique<MovementTable>(wb, m->f, rows, header));
        } else {
            m->companies = companyNames(connection);
            m->tables.push_back(std::make_unique<AssetTable>(wb, m->f, m->companies, rows, c, header, out));
            if (c.formato == Formato::Sintetico && c.imprimirAgregado)
                m->tables.push_back(std::make_unique<AggregateTable>(wb, m->f, m->companies, connection, rows, c, header));
        }
        writeChoices(wb, m->f, connection, c, choices);
    });
}

AssetListWorkbook::~AssetListWorkbook() = default;

void AssetListWorkbook::writeArrived()
{
    m->file.step([this](lxw_workbook *) {
        for (; m->next < m->rows.recordCount(); ++m->next)
            for (const std::unique_ptr<Table> &t : m->tables) t->add(m->next);
    });
}

void AssetListWorkbook::finish()
{
    writeArrived();
    m->file.step([this](lxw_workbook *) {
        for (const std::unique_ptr<Table> &t : m->tables) t->finish();
    });
    m->file.close();
    m->out.flush();
}

void writeAssetListXlsx(const QString &path, data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    data::StagedFile out(path);
    AssetListWorkbook(out, connection, rows, c).finish();
    out.commit();
}


QString columnName(int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QHash<QString, QString> columnCaptions(Formato f)
{
    if (f == Formato::Movimentacao) return movementCaptions();
    const std::span<const Column> columns =
        f == Formato::Analitico ? std::span<const Column>(kAnalitico) : std::span<const Column>(kSintetico);
    QHash<QString, QString> out;
    for (const Column &c : columns) out.insert(QString::fromLatin1(c.field), QString::fromUtf8(c.heading));
    return out;
}

reporting::FileExport workbookExport(data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    return {QStringLiteral("XLSX"), QStringLiteral("Planilha XLSX (*.xlsx)"), QStringLiteral("xlsx"),
            [&connection, &rows, c](const QString &path) { writeAssetListXlsx(path, connection, rows, c); }};
}

} // namespace asset_list
