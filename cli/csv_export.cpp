#include "csv_export.h"

#include "data/dataset.h"
#include "data/error.h"
#include "data/file_error.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <cmath>
#include <stdexcept>

namespace cli {

namespace {

QChar separator(CsvForm form)
{
    return form == CsvForm::Spreadsheet ? QChar(u';') : QChar(u',');
}

QString fieldText(const QVariant &v, CsvForm form)
{
    if (!v.isValid() || v.isNull()) return QString();
    const bool sheet = form == CsvForm::Spreadsheet;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return v.toDate().toString(sheet ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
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
    if (!t.isEmpty() && formulaStart.contains(t.front())) t.prepend(u'\'');
    if (!t.contains(separator(form)) && !t.contains(u'"') && !t.contains(u'\n') && !t.contains(u'\r')) return t;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

CsvWriter::CsvWriter(const data::DataSet &rows, const QString &path, CsvForm form,
                     const QHash<QString, QString> &captions, const QStringList &columns)
    : m_rows(rows), m_path(path), m_form(form), m_saved(path), m_direct(path)
{
    for (const QString &name : columns) m_fields << rows.fieldByName(name)->index();
    if (columns.isEmpty())
        for (int c = 0; c < rows.fieldCount(); ++c) m_fields << c;
    // A device or a named pipe (/dev/null) is written into: replacing it
    // through a new file would put a regular file in its place. A file
    // appears whole or not at all.
    struct stat st {};
    m_stream = ::stat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
    m_file = m_stream ? static_cast<QFileDevice *>(&m_direct) : &m_saved;
    if (!m_file->open(QIODevice::WriteOnly))
        throw data::FileError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, data::fileErrorText(*m_file, true)));
    const QChar sep = separator(form);
    QString header;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i) header += sep;
        const QString name = rows.field(m_fields[i])->fieldName();
        header += csvText(form == CsvForm::Spreadsheet ? captions.value(name, name) : name, form);
    }
    // The mark tells a spreadsheet the file is UTF-8.
    write((form == CsvForm::Spreadsheet ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + header.toUtf8() + "\r\n");
}

void CsvWriter::failed() const
{
    throw data::FileError(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_path, data::fileErrorText(*m_file, true)));
}

void CsvWriter::write(const QByteArray &bytes)
{
    if (m_file->write(bytes) != bytes.size()) failed();
}

void CsvWriter::writeArrived()
{
    const QChar sep = separator(m_form);
    QByteArray lines;
    for (; m_written < m_rows.recordCount(); ++m_written) {
        QString line;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (i) line += sep;
            line += fieldText(m_rows.value(m_written, m_fields[i]), m_form);
        }
        lines += line.toUtf8() + "\r\n";
        if (lines.size() >= 1 << 16) {
            write(lines);
            lines.clear();
        }
    }
    write(lines);
    // What came so far is on the disk, not in a buffer, while the next rows are read.
    if (!m_file->flush()) failed();
}

void CsvWriter::finish()
{
    writeArrived();
    if (!m_stream && !data::commitWhole(m_saved)) failed();
}

void writeCsv(data::DataSet &rows, const QString &path, CsvForm form, const QHash<QString, QString> &captions,
              const QStringList &columns)
{
    CsvWriter csv(rows, path, form, captions, columns);
    for (;;) {
        csv.writeArrived();
        if (!rows.canFetchMore()) break;
        rows.fetchMore();
    }
    csv.finish();
}

} // namespace cli
