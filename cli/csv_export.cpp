#include "csv_export.h"

#include "data/dataset.h"
#include "data/file_error.h"

#include <QSaveFile>

#include <cmath>
#include <stdexcept>

namespace cli {

namespace {

QString quoted(const QString &s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString fieldText(const data::Field &f)
{
    const QVariant v = f.value();
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Double) return csvNumber(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toBase64());
    return quoted(v.toString());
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

void writeCsv(data::DataSet &rows, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                     .arg(path, data::fileErrorText(file, true)).toStdString());
    QString header;
    for (int c = 0; c < rows.fieldCount(); ++c) {
        if (c) header += u',';
        header += quoted(rows.field(c)->fieldName());
    }
    file.write(header.toUtf8() + "\r\n");
    for (rows.first(); !rows.eof(); rows.next()) {
        QString line;
        for (int c = 0; c < rows.fieldCount(); ++c) {
            if (c) line += u',';
            line += fieldText(*rows.field(c));
        }
        file.write(line.toUtf8() + "\r\n");
    }
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(path, data::fileErrorText(file, true)).toStdString());
}

} // namespace cli
