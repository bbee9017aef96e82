#pragma once
// Writes the rows of a data set as CSV (RFC 4180, UTF-8, CR LF line ends): a
// header with the column names, every column in statement order, numbers with
// "." as decimal point and no grouping, dates as YYYY-MM-DD, NULL as an empty
// field. The file appears complete or not at all.

#include <QString>

namespace data {
class DataSet;
}

namespace cli {

// Throws std::runtime_error with a Portuguese message when the file cannot be written.
void writeCsv(data::DataSet &rows, const QString &path);

// One field's text (exposed for tests).
QString csvNumber(double v);

} // namespace cli
