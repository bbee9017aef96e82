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

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace data {
class DataSet;
}

namespace cli {

enum class CsvForm { Programs, Spreadsheet };

// A CSV written as the rows of a data set arrive: the heading line when it
// begins (the data set open), the rows that came since at each
// writeArrived(), and the file in its place at finish(). Destroyed
// unfinished, it leaves no file (a device or a named pipe has had what was
// written to it). Every step throws data::FileError with a
// Portuguese message when the file cannot be written. `captions` name the
// columns of the spreadsheet form by field name; a field without one keeps
// its name. With `columns`, only the fields so named, in that order.
class CsvWriter {
public:
    CsvWriter(const data::DataSet &rows, const QString &path, CsvForm form = CsvForm::Programs,
              const QHash<QString, QString> &captions = {}, const QStringList &columns = {});
    void writeArrived();
    void finish();

private:
    void write(const QByteArray &bytes);
    [[noreturn]] void failed() const;

    const data::DataSet &m_rows;
    QString m_path;
    CsvForm m_form;
    QList<int> m_fields;
    int m_written = 0;  // rows of the data set already in the file
    bool m_stream = false;
    QSaveFile m_saved;
    QFile m_direct;
    QFileDevice *m_file = nullptr;
};

// Every row of `rows`, fetched to the last, as one file (see CsvWriter).
void writeCsv(data::DataSet &rows, const QString &path, CsvForm form = CsvForm::Programs,
              const QHash<QString, QString> &captions = {}, const QStringList &columns = {});

// One field's text (exposed for tests).
QString csvNumber(double v);
QString csvText(const QString &text, CsvForm form);

} // namespace cli
