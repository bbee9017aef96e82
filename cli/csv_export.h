#pragma once
// Writes the rows of a data set as CSV, every column in statement order, one
// line per row, NULL as an empty field, in one of two forms:
// - for programs (RFC 4180): UTF-8, "," between fields, CR LF line ends, a
//   header with the column names, numbers with "." as decimal point and no
//   grouping, dates as YYYY-MM-DD;
// - for spreadsheets in Portuguese: UTF-8 with a byte order mark, ";" between
//   fields, the report's captions as headings, decimal comma without grouping,
//   dates as dd/mm/yyyy.
// In both, a text that a spreadsheet would take for a formula (one that
// begins with "=", "+", "-", "@", a tab or a carriage return) is written with
// a leading apostrophe; numbers are never altered. The file appears complete
// or not at all.

#include <QHash>
#include <QString>
#include <QStringList>

namespace data {
class DataSet;
}

namespace cli {

enum class CsvForm { Programs, Spreadsheet };

// Throws data::FileError with a Portuguese message when the file cannot be
// written. `captions` name the columns of the spreadsheet form by field name;
// a field without one keeps its name. With `columns`, only the fields so
// named, in that order.
void writeCsv(data::DataSet &rows, const QString &path, CsvForm form = CsvForm::Programs,
              const QHash<QString, QString> &captions = {}, const QStringList &columns = {});

// One field's text (exposed for tests).
QString csvNumber(double v);
QString csvText(const QString &text, CsvForm form);

} // namespace cli
