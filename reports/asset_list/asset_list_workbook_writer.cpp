/*
 * Writes the report's spreadsheet with libxlsxwriter, from cell formats and typed values to the
 * totals row and the closing of the file. A WorkbookFile is opened on a staged file, sheets are
 * created and filled inside step(), and close() finishes the file and reports whether writing
 * worked. While cells are written, a sheet records how wide each column's text is, and finish()
 * turns that into column widths, so it comes after the last cell. Rows must be written from top to
 * bottom, since the library keeps only the current one in memory. Failures go to the user through
 * the staged file's fail().
 */
#include "asset_list_workbook_writer.h"

#include "data/c_numeric_locale.h"
#include "data/format_settings.h"
#include "data/staged_file.h"
#include "data/temporary_folder.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace asset_list::workbook {

namespace {

// A worksheet the library could not begin: its working file could not be created.
struct WorksheetNotBegun {};

// Adds a format that belongs to the workbook and is freed with it. A null numFormat keeps the
// general number format.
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

// libxlsxwriter prints its errors, in English, on standard error; the caller
// tells the cause in Portuguese. Kept off while the library may print.
class LibraryMessagesMuted {
public:
    LibraryMessagesMuted()
    {
        // Sends out what was buffered before, so that earlier messages still reach the real
        // standard error.
        std::fflush(stderr);
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only if the original could be saved; otherwise there would be no way back, and
        // messages simply stay visible. The redirection holds for the whole process, so output of
        // other threads is dropped meanwhile.
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~LibraryMessagesMuted()
    {
        // Flushed while still redirected, or the library's buffered text would appear after the
        // restore.
        std::fflush(stderr);
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    LibraryMessagesMuted(const LibraryMessagesMuted &) = delete;
    LibraryMessagesMuted &operator=(const LibraryMessagesMuted &) = delete;

private:
    int m_saved = -1;
};

// The workbook's working files could not be made.
[[noreturn]] void noWorkingFiles(const data::StagedFile &out)
{
    out.fail(QStringLiteral("não foi possível criar os arquivos provisórios da planilha na pasta temporária "
                            "%1 (variável TMPDIR); verifique se ela existe, aceita gravação e tem espaço livre")
                 .arg(data::temporaryFolder()));
}

} // namespace

// Width of an amount as the cell shows it; the 3 stands for "R$ " before the digits. "R$ 1.234,50"
// counts 8 + 3 = 11.
qsizetype moneyChars(double v)
{
    return data::formatFixed(v, 2, true).size() + 3;
}

// Rounds through decimal text, which drops the binary rest of a sum: 0.30000000000000004 becomes
// 0.3.
double cents(double v)
{
    return QString::number(v, 'f', 2).toDouble();
}

QString columnName(int col)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1 in both places. Column 27 starts
    // with c = 28, gives B, goes on with c = 1, gives A, and the name is AB.
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// Takes zero-based indexes and gives spreadsheet rows, which count from 1; row 1 is the heading,
// so data starts at 2. Column 2 with last 10 gives C2:C11, or $C$2:$C$11 when absolute.
QString dataRange(int col, int last, bool absolute)
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    const QString c = d + columnName(col) + d;
    return c + QStringLiteral("2:") + c + QString::number(last + 1);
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

// ---------------------------------------------------------------- Sheet

Sheet::Sheet(lxw_workbook *wb, const QString &name, int columns, const CompanyNames *companies)
    : m_ws(workbook_add_worksheet(wb, name.toUtf8().constData())), m_width(columns, 0), m_companies(companies)
{
    // Caught in WorkbookFile::step, which turns it into the user's message, so sheets have to be
    // created inside a step.
    if (!m_ws) throw WorksheetNotBegun();
    worksheet_set_paper(m_ws, 9);  // A4
}

void Sheet::text(int row, int col, const QString &s, lxw_format *f, bool measure)
{
    // A text is a text cell whatever it starts with: no spreadsheet runs it.
    worksheet_write_string(m_ws, row, col, s.toUtf8().constData(), f);
    if (measure) fit(col, s.size());
}

void Sheet::number(int row, int col, double v, lxw_format *f, qsizetype chars)
{
    worksheet_write_number(m_ws, row, col, v, f);
    fit(col, chars);
}

// The cached result is stored beside the formula, for programs that show the file without
// recalculating.
void Sheet::formula(int row, int col, const QString &expr, double cached, lxw_format *f, qsizetype chars)
{
    worksheet_write_formula_num(m_ws, row, col, expr.toUtf8().constData(), f, cached);
    fit(col, chars);
}

void Sheet::value(int row, int col, const QVariant &v, Kind kind, const Formats &f)
{
    // A null leaves the cell empty, so it is not taken for a zero.
    if (!v.isValid() || v.isNull()) return;
    switch (kind) {
    case Kind::Money:
        return number(row, col, v.toDouble(), f.money, moneyChars(v.toDouble()));
    case Kind::Rate: {
        // A percentage cell holds the fraction; the text keeps it free of binary rest.
        const double fraction = QString::number(v.toDouble() / 100.0, 'g', 15).toDouble();
        // The width comes from the percentage, not the stored fraction: 12.5 is stored as 0.125,
        // and the added character is the percent sign.
        return number(row, col, fraction, f.rate, data::formatFixed(v.toDouble(), 2, false).size() + 1);
    }
    case Kind::Years:
        return number(row, col, v.toDouble(), nullptr, QString::number(v.toDouble(), 'g', 15).size());
    case Kind::Company: {
        const QString code = v.toString().trimmed();
        // A code without a name in the map, or a sheet without a map, shows the code itself.
        return text(row, col, m_companies ? m_companies->value(code.toInt(), code) : code, f.code);
    }
    case Kind::ExitValue:
        return exitValue(row, col, v, f);
    case Kind::Date:
    case Kind::Plain:
        return typedValue(row, col, v, f);
    }
}

// "R$ 1.234,50" as the statement formats it, written as the amount.
void Sheet::exitValue(int row, int col, const QVariant &v, const Formats &f)
{
    QString t = v.toString();
    t.remove(QStringLiteral("R$"));
    t = t.trimmed();
    if (t.isEmpty()) return;
    bool ok = false;
    // Removes the thousands points before turning the comma into a point; the other order would
    // lose the decimal mark. "1.234,50" becomes "1234.50".
    const double amount = QString(t).remove(u'.').replace(u',', u'.').toDouble(&ok);
    // A value too large for the statement's format comes as "#" signs: kept as the text.
    if (ok) return number(row, col, amount, f.money, moneyChars(amount));
    text(row, col, v.toString(), nullptr);
}

// A value as its type comes: a date, a number or a text.
void Sheet::typedValue(int row, int col, const QVariant &v, const Formats &f)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
        worksheet_write_datetime(m_ws, row, col, &dt, f.date);
        // The length of dd/mm/yyyy; any time of day has been dropped.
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

void Sheet::headings(std::span<const Column> columns, const Formats &f, int lines)
{
    if (lines > 1) worksheet_set_row(m_ws, 0, 15.0 * lines, nullptr);
    for (int c = 0; c < int(columns.size()); ++c) {
        const QString h = QString::fromUtf8(columns[c].heading);
        text(0, c, h, lines > 1 ? f.wrappedHeading : f.heading, false);
        qsizetype chars = h.size();
        // Wrapped headings need room for their longest word only: "Valor Original" asks for 8 + 2
        // characters instead of 14 + 2.
        if (lines > 1) {
            chars = 0;
            for (const QString &word : h.split(u' ')) chars = std::max(chars, word.size());
        }
        fit(c, chars + 2);  // bold, and room for the filter button
    }
    worksheet_freeze_panes(m_ws, 1, 0);
    worksheet_repeat_rows(m_ws, 0, 0);
}

void Sheet::filter(int columns, int lastRow)
{
    // Without data rows the range shrinks to the heading row instead of ending above it.
    worksheet_autofilter(m_ws, 0, 0, std::max(0, lastRow), columns - 1);
}

void Sheet::finish()
{
    // Adds 3 characters of room and stops at 60, so one long text cannot stretch its column
    // without limit.
    for (int c = 0; c < m_width.size(); ++c) worksheet_set_column(m_ws, c, c, std::min(m_width[c] + 3, 60), nullptr);
}

int totalRow(Sheet &s, std::span<const Column> columns, int last, const QList<double> &sums, qint64 count,
             const Formats &f)
{
    // Leaves one empty row after the data, which keeps the totals apart from the filtered range.
    // Functions 103 and 109 count and sum visible rows only, so the totals follow the user's
    // filter. The sums list is indexed by column, and the result is the next free row.
    const int row = last + 2;
    s.text(row, 0, QStringLiteral("Total"), f.label, false);
    for (int col = 1; col < int(columns.size()); ++col) {
        const QString range = dataRange(col, last);
        if (columns[col].total == Total::Count)
            s.formula(row, col, QStringLiteral("SUBTOTAL(103,%1)").arg(range), double(count), f.count,
                      12 + QString::number(count).size());
        else if (columns[col].total == Total::Sum)
            s.formula(row, col, QStringLiteral("SUBTOTAL(109,%1)").arg(range), cents(sums[col]), f.sum, moneyChars(sums[col]));
    }
    return row + 1;
}

// ---------------------------------------------------------------- WorkbookFile

void WorkbookFile::Closer::operator()(lxw_workbook *wb) const
{
    // Runs when a workbook is dropped without close(), for example after an exception. Closing is
    // also what frees the library's memory; its result is ignored here.
    LibraryMessagesMuted muted;
    workbook_close(wb);
}

WorkbookFile::WorkbookFile(const data::StagedFile &out) : m_out(out)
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

WorkbookFile::~WorkbookFile() = default;

void WorkbookFile::step(const std::function<void(lxw_workbook *)> &fill)
{
    // The library prints numbers with the C locale functions, and a decimal comma would spoil the
    // file's XML. Both guards are undone even if fill throws.
    const data::ScopedCNumericLocale cNumbers;
    LibraryMessagesMuted muted;
    try {
        fill(m_wb.get());
    } catch (const WorksheetNotBegun &) {
        noWorkingFiles(m_out);
    }
}

void WorkbookFile::close()
{
    lxw_error error;
    {
        const data::ScopedCNumericLocale cNumbers;
        LibraryMessagesMuted muted;
        // release() gives up ownership first, so the Closer cannot close the workbook again. No
        // step may follow, as the pointer is then null. The error is examined after the block,
        // once locale and standard error are back.
        error = workbook_close(m_wb.release());
    }
    if (error == LXW_ERROR_CREATING_TMPFILE) noWorkingFiles(m_out);
    if (error != LXW_NO_ERROR)
        m_out.fail(QStringLiteral("falha na gravação; verifique o espaço livre no disco (código %1 "
                                  "da biblioteca de planilhas)")
                       .arg(int(error)));
}

} // namespace asset_list::workbook
