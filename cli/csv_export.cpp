/*
 * Turns the rows of an open data set into CSV text in one of two forms and writes them to a staged
 * file packet by packet. The constructor settles the column order and writes the heading,
 * writeArrived() appends the rows that m_written has not counted yet, and finish() does so a last
 * time. Committing is left to whoever owns the staged file; writeCsv() is the variant that owns it
 * and fetches the rows itself.
 */
#include "csv_export.h"

#include "data/dataset.h"
#include "data/staged_file.h"

#include <QIODevice>

namespace cli {

namespace {

QChar separator(CsvForm form)
{
    return form == CsvForm::Spreadsheet ? QChar(u';') : QChar(u',');
}

// Only text goes through csvText() and can gain an apostrophe or quotes; the other kinds produce
// characters that need neither, so a negative number keeps its plain minus sign.
QString fieldText(const QVariant &v, CsvForm form)
{
    if (!v.isValid() || v.isNull()) return QString();
    const bool sheet = form == CsvForm::Spreadsheet;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return v.toDate().toString(sheet ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
        // The decimal comma needs no quoting because this form separates fields with ";".
        return sheet ? csvNumber(v.toDouble()).replace(u'.', u',') : csvNumber(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return csvText(v.toString(), form);
    }
}

} // namespace

QString csvNumber(double v)
{
    // Shortest text that reads back as the stored value to 15 digits, never in
    // exponent form, so spreadsheet tools and scripts read the same figure.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        // 1e20 becomes "100000000000000000000." plus fifteen zeros; the trimming stops once the
        // point is gone, so the zeros of the whole part stay. 1e-7 ends as "0.0000001".
        s = QString::number(v, 'f', 15);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) s.chop(1);
    }
    if (s == u"-0") s = QStringLiteral("0");
    return s;
}

QString csvText(const QString &text, CsvForm form)
{
    QString t = text;
    // A spreadsheet would run it as a formula.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // The apostrophe goes in before the quoting, so it lands inside the quotes: in the spreadsheet
    // form =A1;B becomes "'=A1;B".
    if (!t.isEmpty() && formulaStart.contains(t.front())) t.prepend(u'\'');
    if (!t.contains(separator(form)) && !t.contains(u'"') && !t.contains(u'\n') && !t.contains(u'\r')) return t;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

CsvWriter::CsvWriter(const data::DataSet &rows, data::StagedFile &out, CsvForm form,
                     const QHash<QString, QString> &captions, const QStringList &columns)
    : m_rows(rows), m_out(out), m_form(form)
{
    // Names are resolved to field indexes once, here, so the row loop needs no lookup; without
    // names every field is taken in its own order.
    for (const QString &name : columns) m_fields << rows.fieldByName(name)->index();
    if (columns.isEmpty())
        for (int c = 0; c < rows.fieldCount(); ++c) m_fields << c;
    const QChar sep = separator(form);
    QString header;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i) header += sep;
        const QString name = rows.field(m_fields[i])->fieldName();
        header += csvText(form == CsvForm::Spreadsheet ? captions.value(name, name) : name, form);
    }
    // The mark tells a spreadsheet the file is UTF-8.
    m_out.device().write((form == CsvForm::Spreadsheet ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + header.toUtf8() + "\r\n");
}

void CsvWriter::writeArrived()
{
    const QChar sep = separator(m_form);
    QIODevice &file = m_out.device();
    // Resumes where the last call stopped: with 4096 rows written and 8192 arrived, it writes
    // indexes 4096 to 8191.
    for (; m_written < m_rows.recordCount(); ++m_written) {
        QString line;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (i) line += sep;
            line += fieldText(m_rows.value(m_written, m_fields[i]), m_form);
        }
        if (file.write(line.toUtf8() + "\r\n") < 0) m_out.flush();  // tells why
    }
    // What came so far is on the disk, not in a buffer, while the next rows are read.
    m_out.flush();
}

void CsvWriter::finish()
{
    writeArrived();
}

void writeCsv(data::DataSet &rows, const QString &path, CsvForm form, const QHash<QString, QString> &captions,
              const QStringList &columns)
{
    data::StagedFile out(path);
    CsvWriter csv(rows, out, form, captions, columns);
    for (;;) {
        // Written before asking for more, so the rows that came with the opening are not skipped.
        csv.writeArrived();
        if (!rows.canFetchMore()) break;
        rows.fetchMore();
    }
    csv.finish();
    out.commit();
}

} // namespace cli
