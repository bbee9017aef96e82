#pragma once
// Reading back the CSV files the tests write (RFC 4180, CR LF line ends), one
// map of column name to text per record.

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The records of a CSV file (RFC 4180), each a map from the header's names.
inline QList<QMap<QString, QString>> readCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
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
        } else if (ch == u',') {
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
    QList<QMap<QString, QString>> out;
    for (int r = 1; r < records.size(); ++r) {
        QMap<QString, QString> m;
        for (int c = 0; c < records[0].size(); ++c) m[records[0][c]] = records[r].value(c);
        out << m;
    }
    return out;
}
