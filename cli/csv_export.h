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
// a leading apostrophe; numbers are never altered.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace data {
class DataSet;
class StagedFile;
}

namespace cli {

enum class CsvForm { Programs, Spreadsheet };

// A CSV written into a staged file as the rows of a data set arrive: the
// heading line when it begins (the data set open), the rows that came since
// at each writeArrived(), each time written out to the file; the owner of the
// staged file puts it in place once finish() wrote the last rows. Every step
// throws data::FileError with a Portuguese message when the file cannot be
// written. `captions` name the columns of the spreadsheet form by field name;
// a field without one keeps its name. With `columns`, only the fields so
// named, in that order.
class CsvWriter {
public:
    CsvWriter(const data::DataSet &rows, data::StagedFile &out, CsvForm form = CsvForm::Programs,
              const QHash<QString, QString> &captions = {}, const QStringList &columns = {});
    void writeArrived();
    void finish();

private:
    const data::DataSet &m_rows;
    data::StagedFile &m_out;
    CsvForm m_form;
    QList<int> m_fields;
    int m_written = 0;  // rows of the data set already in the file
};

// Every row of `rows`, fetched to the last, as one file under `path` that
// appears complete or not at all (see CsvWriter).
void writeCsv(data::DataSet &rows, const QString &path, CsvForm form = CsvForm::Programs,
              const QHash<QString, QString> &captions = {}, const QStringList &columns = {});

// One field's text (exposed for tests).
QString csvNumber(double v);
QString csvText(const QString &text, CsvForm form);

} // namespace cli
