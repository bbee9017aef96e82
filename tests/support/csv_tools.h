#pragma once
// Reading back the CSV files the tests write (CR LF line ends, fields quoted
// with '"' where they hold the separator, a quote or a line end).

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Every record of a CSV file, the header first, each a list of its fields;
// a byte order mark at the start is left out.
inline QList<QStringList> readCsvRows(const QString &path, QChar separator = u',')
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records{{}};
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') field += text[++i];
            else if (ch == u'"') quoted = false;
            else field += ch;
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == separator) {
            records.last() << field;
            field.clear();
        } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            records.last() << field;
            field.clear();
            records.append(QStringList());
            ++i;
        } else {
            field += ch;
        }
    }
    records.removeLast();  // after the last line end
    return records;
}

// The records of a CSV file (RFC 4180), each a map from the header's names.
inline QList<QMap<QString, QString>> readCsv(const QString &path)
{
    const QList<QStringList> records = readCsvRows(path);
    QList<QMap<QString, QString>> out;
    for (int r = 1; r < records.size(); ++r) {
        QMap<QString, QString> m;
        for (int c = 0; c < records[0].size(); ++c) m[records[0][c]] = records[r].value(c);
        out << m;
    }
    return out;
}
