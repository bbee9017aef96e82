#pragma once
// The asset list's workbook writer over libxlsxwriter: the file (written into
// a staged file, its working files in the temporary folder, the library's
// English kept off standard error, numbers in the C library's convention),
// the cell formats, a sheet whose cells are typed after their column's kind
// and whose columns fit what they hold, and the formulas of a table's totals.
// The sheets of each format build on it (asset_list_sheets.h). Part of
// reports/asset_list.

#include "asset_list_columns.h"

#include <xlsxwriter.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>

namespace data {
class StagedFile;
}

namespace asset_list::workbook {

// A sheet holds at most this many rows, headings included.
constexpr int kMaxRows = 1048576;

// A sum as the printed total shows it: amounts have two decimals, so the
// binary rest of adding them goes.
double cents(double v);

// The width of an amount as the money format shows it, in characters.
qsizetype moneyChars(double v);

// A column's letters in formulas: column 0 is "A".
QString columnName(int col);

// The cells of column `col` in a table's data rows, the headings being
// row 1: "F2:F41", or "$F$2:$F$41".
QString dataRange(int col, int last, bool absolute = false);

struct Formats {
    lxw_format *title, *line, *heading, *wrappedHeading, *money, *date, *rate, *code;
    lxw_format *label, *sum, *count;  // the total row
};

Formats makeFormats(lxw_workbook *wb);

// A company's code and name as the company list writes them ("01 - Alfa
// Ltda"), by code.
using CompanyNames = QHash<int, QString>;

// One worksheet and the widths its columns need, in characters.
class Sheet {
public:
    // `companies` name the companies of a Kind::Company column.
    Sheet(lxw_workbook *wb, const QString &name, int columns, const CompanyNames *companies = nullptr);

    lxw_worksheet *ws() const { return m_ws; }

    void fit(int col, qsizetype chars) { m_width[col] = std::max(m_width[col], int(chars)); }
    void text(int row, int col, const QString &s, lxw_format *f, bool measure = true);
    void number(int row, int col, double v, lxw_format *f, qsizetype chars);
    void formula(int row, int col, const QString &expr, double cached, lxw_format *f, qsizetype chars);
    // A value of the statement, typed after its column's kind; NULL stays an empty cell.
    void value(int row, int col, const QVariant &v, Kind kind, const Formats &f);

    // The table's headings in the first row, frozen alone, again on every
    // printed page; long headings may be wrapped on `lines` lines, the column
    // as wide as their longest word. Written before the rows: the sheet is
    // written out as its rows come, so no row may be written after a later one.
    void headings(std::span<const Column> columns, const Formats &f, int lines = 1);
    // The filter over the headings and the data rows down to `lastRow`.
    void filter(int columns, int lastRow);
    // The columns' widths; the last step of a sheet.
    void finish();

private:
    void typedValue(int row, int col, const QVariant &v, const Formats &f);
    void exitValue(int row, int col, const QVariant &v, const Formats &f);

    lxw_worksheet *m_ws;
    QList<int> m_width;
    const CompanyNames *m_companies;
};

// The totals of what the filter leaves visible, two rows under the table
// whose last data row is `last`. Returns the row after them.
int totalRow(Sheet &s, std::span<const Column> columns, int last, const QList<double> &sums, qint64 count,
             const Formats &f);

// A workbook written into a staged file, which the library writes by its
// name through the staged file's descriptor when it is closed. Failures
// throw data::FileError naming the staged file's target.
class WorkbookFile {
public:
    explicit WorkbookFile(const data::StagedFile &out);
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile &) = delete;
    WorkbookFile &operator=(const WorkbookFile &) = delete;

    // A step of filling the workbook. The library formats cells with the C
    // library: a decimal comma of the user's locale would corrupt every number
    // of the file.
    void step(const std::function<void(lxw_workbook *)> &fill);
    // Writes the whole workbook into the staged file.
    void close();

private:
    struct Closer {
        void operator()(lxw_workbook *wb) const;
    };
    const data::StagedFile &m_out;
    QByteArray m_tmpdir;
    // Closed unfinished when a failure leaves it: into the staged file, which goes.
    std::unique_ptr<lxw_workbook, Closer> m_wb;
};

} // namespace asset_list::workbook
