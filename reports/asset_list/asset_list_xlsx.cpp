#include "asset_list_xlsx.h"

#include "asset_list_sql.h"
#include "data/c_numeric_locale.h"
#include "data/dataset.h"
#include "data/file_error.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "reporting/report_error.h"
#include "session/db_helpers.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <sys/stat.h>

namespace asset_list {

namespace {

using reporting::ReportError;

// How a column's values are written.
enum class Kind {
    Plain,      // as the value comes: number, date or text
    Code,       // a code the statement pads with a blank: text, trimmed
    Money,      // number, "#,##0.00"
    Rate,       // a rate in percent points (20 = 20 %): a percentage cell
    Date,       // date, "dd/mm/yyyy"
    Years,      // number, as many decimals as it has
    ExitValue,  // the exit invoice's value, which the statement formats as "R$ 1.234,50"
};

// What the category's subtotal row and the grand total row hold in a column.
enum class Total {
    None,
    Sum,      // a sum of the rows
    FromRow,  // the acquisition value: the statement's subtotal and total
    Count,    // the number of assets
};

struct Column {
    const char *heading;  // UTF-8
    const char *field;
    Kind kind = Kind::Plain;
    Total total = Total::None;
};

// The seventeen columns of the synthetic layout, in its order.
const Column kSintetico[] = {
    {"Bem", "CODIGO_BEM"},
    {"Descrição", "BEM"},
    {"Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Ativação", "DATA_ATIVACAO", Kind::Date},
    {"Data Baixa", "DATA_BAIXA", Kind::Date},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::FromRow},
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

// Every field of the analytic asset block, in the block's reading order, the
// company first so that the asset count stands under "Bem".
const Column kAnalitico[] = {
    {"Empresa", "CODIGO_EMPRESA", Kind::Code},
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

// The aggregated items of each asset; the first column is the asset's code.
const Column kAgregados[] = {
    {"Bem", "CODIGO_BEM"},
    {"Código", "CODIGO_BEM"},
    {"Descrição", "DESCRICAO_BEM"},
    {"Data Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Data Ativação", "DATA_ATIVACAO", Kind::Date},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money},
};

QString writeError(const QString &path, const QString &cause)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, cause);
}

// A sum as the printed total shows it: amounts have two decimals, so the
// binary rest of adding them goes.
double cents(double v)
{
    return QString::number(v, 'f', 2).toDouble();
}

QString cellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

struct Formats {
    lxw_format *title, *line, *heading, *category, *money, *date, *rate, *code;
    lxw_format *label[2], *sum[2], *count[2];  // [0] subtotal, [1] grand total
};

lxw_format *format(lxw_workbook *wb, const char *numFormat, bool bold = false, bool topBorder = false)
{
    lxw_format *f = workbook_add_format(wb);
    if (numFormat) format_set_num_format(f, numFormat);
    if (bold) format_set_bold(f);
    if (topBorder) format_set_top(f, LXW_BORDER_THIN);
    return f;
}

Formats makeFormats(lxw_workbook *wb)
{
    Formats f{};
    f.title = format(wb, nullptr, true);
    format_set_font_size(f.title, 14);
    f.line = format(wb, nullptr);
    format_set_italic(f.line);
    f.heading = format(wb, nullptr, true);
    format_set_bottom(f.heading, LXW_BORDER_THIN);
    f.category = format(wb, nullptr, true);
    format_set_bg_color(f.category, 0xEEEEEE);
    f.money = format(wb, "#,##0.00");
    f.date = format(wb, "dd/mm/yyyy");
    f.rate = format(wb, "0.00%");
    f.code = format(wb, nullptr);
    for (int t = 0; t < 2; ++t) {
        const bool bold = t == 1;
        f.label[t] = format(wb, nullptr, bold, true);
        f.sum[t] = format(wb, "#,##0.00", bold, true);
        f.count[t] = format(wb, "\"Quantidade: \"0", bold, true);
    }
    return f;
}

// One worksheet and the widths its columns need, in characters.
class Sheet {
public:
    Sheet(lxw_workbook *wb, const char *name, int columns) : m_ws(workbook_add_worksheet(wb, name)), m_width(columns, 0)
    {
        if (!m_ws) throw std::bad_alloc();
    }

    lxw_worksheet *ws() const { return m_ws; }

    void fit(int col, qsizetype chars) { m_width[col] = std::max(m_width[col], int(chars)); }

    void text(int row, int col, const QString &s, lxw_format *f, bool measure = true)
    {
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
    void blank(int row, int col, lxw_format *f) { worksheet_write_blank(m_ws, row, col, f); }

    // A value of the statement, typed after its column's kind; NULL stays an empty cell.
    void value(int row, int col, const QVariant &v, Kind kind, const Formats &f)
    {
        if (!v.isValid() || v.isNull()) return;
        switch (kind) {
        case Kind::Money:
            return number(row, col, v.toDouble(), f.money, data::formatFixed(v.toDouble(), 2, true).size());
        case Kind::Rate: {
            // A percentage cell holds the fraction; the text keeps it free of binary rest.
            const double fraction = QString::number(v.toDouble() / 100.0, 'g', 15).toDouble();
            return number(row, col, fraction, f.rate, data::formatFixed(v.toDouble(), 2, false).size() + 1);
        }
        case Kind::Years:
            return number(row, col, v.toDouble(), nullptr, QString::number(v.toDouble(), 'g', 15).size());
        case Kind::Code:
            return text(row, col, v.toString().trimmed(), f.code);
        case Kind::ExitValue: {
            QString t = v.toString();
            t.remove(QStringLiteral("R$"));
            t = t.trimmed();
            if (t.isEmpty()) return;
            bool ok = false;
            const double amount =
                QString(t).remove(u'.').replace(u',', u'.').toDouble(&ok);
            // A value too large for the statement's format comes as "#" signs: kept as the text.
            if (ok) return number(row, col, amount, f.money, data::formatFixed(amount, 2, true).size());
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

    // Headings at `row`, frozen with everything above them; the filter from
    // the headings down to `lastRow`; the columns as wide as their texts.
    void finish(int headingRow, int lastRow)
    {
        worksheet_freeze_panes(m_ws, headingRow + 1, 0);
        worksheet_autofilter(m_ws, headingRow, 0, std::max(headingRow, lastRow), m_width.size() - 1);
        for (int c = 0; c < m_width.size(); ++c)
            worksheet_set_column(m_ws, c, c, std::min(m_width[c] + 3, 60), nullptr);
    }

private:
    lxw_worksheet *m_ws;
    QList<int> m_width;
};

int headings(Sheet &s, int row, std::span<const Column> columns, const Formats &f)
{
    for (int c = 0; c < int(columns.size()); ++c) {
        const QString h = QString::fromUtf8(columns[c].heading);
        s.text(row, c, h, f.heading);
        s.fit(c, h.size() + 2);  // bold, and room for the filter button
    }
    return row;
}

// The title and the choice lines of the printed header, one a row; returns
// the row after them.
int headerLines(Sheet &s, data::Connection &connection, const Choices &c, const Formats &f)
{
    const bool analitico = c.formato == Formato::Analitico;
    const HeaderTexts t = headerTexts(connection, c, c.formato);
    s.text(0, 0, analitico ? QStringLiteral("Relação de Bens - Analítico") : QStringLiteral("Relação de Bens - Sintético"),
           f.title, false);
    QStringList lines = {QStringLiteral("Empresa: ") + t.empresa, QStringLiteral("Objeto Custo: ") + t.objetoCusto,
                         QStringLiteral("Opção: ") + t.opcao, QStringLiteral("Categoria: ") + t.categoria,
                         QStringLiteral("Tipo: ") + t.tipo};
    if (!analitico)
        lines << QStringLiteral("Imprimir Agregados: ") + (c.imprimirAgregado ? QStringLiteral("Sim") : QStringLiteral("Não"));
    lines << QStringLiteral("Usuário: ") + session::GetUsuarioBanco(connection)
          << QStringLiteral("Emissão: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    int row = 1;
    for (const QString &l : lines) s.text(row++, 0, l, f.line, false);
    return row;
}

// The layout's sheet: per category a category row, the asset rows and a
// subtotal row of formulas over them; a grand total row of formulas over the
// subtotals.
void writeLayout(lxw_workbook *wb, const Formats &f, data::Connection &connection, const data::DataSet &rows,
                 const Choices &c)
{
    const bool analitico = c.formato == Formato::Analitico;
    const std::span<const Column> columns = analitico ? std::span<const Column>(kAnalitico) : std::span<const Column>(kSintetico);
    const int n = int(columns.size());
    Sheet s(wb, analitico ? "Analítico" : "Sintético", n);
    if (!analitico) worksheet_set_landscape(s.ws());
    worksheet_set_paper(s.ws(), 9);  // A4

    const int headingRow = headings(s, headerLines(s, connection, c, f), columns, f);
    worksheet_repeat_rows(s.ws(), headingRow, headingRow);
    const auto fieldIndex = [&rows](const char *name) { return rows.fieldByName(QString::fromLatin1(name))->index(); };
    QList<int> fields;
    for (const Column &col : columns) fields << fieldIndex(col.field);
    const int categoria = fieldIndex("CATEGORIA");
    // An asset that yields several analytic rows (its rows follow one another)
    // is one row of the sheet, with the values of its first row, and counts once.
    const int empresa = analitico ? fieldIndex("CODIGO_EMPRESA") : -1;
    const int codigo = fieldIndex("CODIGO_BEM");
    const auto sameAsset = [&](int a, int b) {
        return analitico && rows.value(a, empresa) == rows.value(b, empresa) && rows.value(a, codigo) == rows.value(b, codigo);
    };
    const int subtotalOriginal = analitico ? -1 : fieldIndex("SUBTOTAL_VALOR_ORIGINAL");
    const int totalOriginal = analitico ? -1 : fieldIndex("TOTAL_VALOR_ORIGINAL");

    const auto totalRow = [&](int row, int t, const QString &title, const QList<QString> &exprs, const QList<double> &values) {
        s.text(row, 0, title, f.label[t], columns[1].total != Total::None);
        for (int col = 1; col < n; ++col) {
            if (columns[col].total == Total::None) {
                s.blank(row, col, f.label[t]);
            } else if (columns[col].total == Total::Count) {
                s.formula(row, col, exprs[col], values[col], f.count[t], 12 + QString::number(values[col]).size());
            } else {
                s.formula(row, col, exprs[col], cents(values[col]), f.sum[t],
                          data::formatFixed(values[col], 2, true).size());
            }
        }
    };

    int row = headingRow + 1;
    QList<int> subtotalRows;
    QList<double> grand(n, 0.0);
    int first = -1;      // the category's first row of the data set
    int firstRow = 0;    // and of the sheet
    QList<double> sums(n, 0.0);
    const auto closeCategory = [&]() {
        QList<QString> exprs(n);
        QList<double> values = sums;
        const QString range = QStringLiteral("(%1:%2)");
        for (int col = 0; col < n; ++col) {
            const QString r = range.arg(cellName(firstRow, col), cellName(row - 1, col));
            switch (columns[col].total) {
            case Total::None: break;
            case Total::Count: exprs[col] = QStringLiteral("COUNTA") + r; break;
            case Total::Sum: exprs[col] = QStringLiteral("SUM") + r; break;
            case Total::FromRow:
                exprs[col] = QStringLiteral("SUM") + r;
                values[col] = rows.value(first, subtotalOriginal).toDouble();
                break;
            }
            grand[col] += cents(values[col]);
        }
        totalRow(row, 0, QStringLiteral("Subtotal"), exprs, values);
        subtotalRows << row++;
    };
    for (int i = 0; i < rows.recordCount(); ++i) {
        if (i > 0 && sameAsset(i - 1, i)) continue;
        const QString cat = rows.value(i, categoria).toString();
        if (first < 0 || cat != rows.value(first, categoria).toString()) {
            if (first >= 0) closeCategory();
            s.text(row, 0, QStringLiteral("Categoria: ") + cat, f.category, false);
            for (int col = 1; col < n; ++col) s.blank(row, col, f.category);
            ++row;
            first = i;
            firstRow = row;
            sums.fill(0.0);
        }
        for (int col = 0; col < n; ++col) {
            const QVariant v = rows.value(i, fields[col]);
            s.value(row, col, v, columns[col].kind, f);
            if (columns[col].total == Total::Count) sums[col] += 1;
            else if (columns[col].total != Total::None) sums[col] += v.toDouble();
        }
        ++row;
    }
    if (first < 0) {
        s.finish(headingRow, headingRow);
        return;
    }
    closeCategory();
    const int lastRow = row - 1;
    QList<QString> exprs(n);
    for (int col = 0; col < n; ++col) {
        if (columns[col].total == Total::None) continue;
        QStringList refs;
        for (int sr : subtotalRows) refs << cellName(sr, col);
        exprs[col] = refs.join(u'+');
        if (columns[col].total == Total::FromRow) grand[col] = rows.value(0, totalOriginal).toDouble();
    }
    totalRow(row, 1, QStringLiteral("Total Geral"), exprs, grand);
    s.finish(headingRow, lastRow);
}

// The second sheet: each asset's aggregated items, read with the statement
// and the binding the printed sub-report uses.
void writeAggregates(lxw_workbook *wb, const Formats &f, data::Connection &connection, const data::DataSet &rows,
                     const Choices &c)
{
    const std::span<const Column> columns(kAgregados);
    Sheet s(wb, "Agregados", int(columns.size()));
    const int headingRow = headings(s, 0, columns, f);
    const int idBem = rows.fieldByName(QStringLiteral("ID_BEM"))->index();
    const int codigo = rows.fieldByName(QStringLiteral("CODIGO_BEM"))->index();
    data::Query q(&connection);
    q.setSql(sqlAgregado());
    int row = headingRow + 1;
    for (int i = 0; i < rows.recordCount(); ++i) {
        bindAggregateStatement(q, rows.value(i, idBem).toDouble(), c);
        q.open();
        for (int a = 0; a < q.recordCount(); ++a, ++row) {
            s.value(row, 0, rows.value(i, codigo), columns[0].kind, f);
            for (int col = 1; col < int(columns.size()); ++col)
                s.value(row, col, q.value(a, q.fieldByName(QString::fromLatin1(columns[col].field))->index()),
                        columns[col].kind, f);
        }
        q.close();
    }
    s.finish(headingRow, row - 1);
}

struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const { workbook_close(wb); }
};

// Permissions of a new file, as the user's file creation mask leaves them.
QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

} // namespace

void writeAssetListXlsx(const QString &path, data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    const QFileInfo target(path);
    if (target.isDir()) throw ReportError(writeError(path, QStringLiteral("o caminho indica uma pasta, não um arquivo")));
    // The workbook is written beside the target and takes its name only when
    // complete, so a failure leaves no partial file and an existing file intact.
    QTemporaryFile temp(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) throw ReportError(writeError(path, data::fileErrorText(temp, true)));
    temp.close();
    {
        // The library formats cells with the C library: a decimal comma of
        // the user's locale would corrupt every number of the file.
        const data::ScopedCNumericLocale cNumbers;
        std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new(QFile::encodeName(temp.fileName()).constData()));
        if (!wb) throw std::bad_alloc();
        const Formats f = makeFormats(wb.get());
        writeLayout(wb.get(), f, connection, rows, c);
        if (c.formato == Formato::Sintetico && c.imprimirAgregado) writeAggregates(wb.get(), f, connection, rows, c);
        const lxw_error error = workbook_close(wb.release());
        if (error != LXW_NO_ERROR)
            throw ReportError(writeError(path, QStringLiteral("falha na gravação; verifique o espaço livre no disco")));
    }
    temp.setPermissions(target.exists() ? QFile::permissions(path) : newFilePermissions());
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw ReportError(writeError(path, target.isDir() ? QStringLiteral("o caminho indica uma pasta, não um arquivo")
                                                          : QStringLiteral("não foi possível substituir o arquivo existente")));
    temp.setAutoRemove(false);
}

reporting::FileExport workbookExport(data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    return {QStringLiteral("XLSX"), QStringLiteral("Planilha XLSX (*.xlsx)"), QStringLiteral("xlsx"),
            [&connection, &rows, c](const QString &path) { writeAssetListXlsx(path, connection, rows, c); }};
}

} // namespace asset_list
