#pragma once
// Reading back the workbooks the tests write, with a real reader: openpyxl,
// through tests/support/xlsx_dump.py, run by the system's Python (another one
// may come first on PATH).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// One sheet as the reader sees it; cells by their name ("A1").
struct XlsxSheet {
    QString title;
    QString freeze;  // the first cell below and right of the frozen panes
    QString filter;  // the range of the autofilter
    QStringList header;  // the printed page header: its left and right parts
    int maxRow = 0;
    QJsonObject widths;
    QJsonObject cells;

    QJsonObject cell(const QString &name) const { return cells.value(name).toObject(); }
    QString type(const QString &name) const { return cell(name).value(QStringLiteral("type")).toString(); }
    QJsonValue value(const QString &name) const { return cell(name).value(QStringLiteral("value")); }
    QJsonValue cached(const QString &name) const { return cell(name).value(QStringLiteral("cached")); }
    QString format(const QString &name) const { return cell(name).value(QStringLiteral("format")).toString(); }
    QString text(const QString &name) const { return value(name).toString(); }
};

struct XlsxBook {
    QString error;  // what went wrong reading it; empty when read
    QList<XlsxSheet> sheets;

    QStringList titles() const
    {
        QStringList t;
        for (const XlsxSheet &s : sheets) t << s.title;
        return t;
    }
};

// Reverses the data rows of the first sheet's table, as a sort would, into
// `out` (tests/support/xlsx_sort.py); the reader's error, empty when done.
inline QString sortXlsx(const QString &path, const QString &out)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(RB_SOURCE_DIR "/tests/support/xlsx_sort.py"), path, out});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<xlsx_sort.py failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return {};
}

inline XlsxBook readXlsx(const QString &path)
{
    XlsxBook book;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(RB_SOURCE_DIR "/tests/support/xlsx_dump.py"), path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        book.error = QStringLiteral("<xlsx_dump.py failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
        return book;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parseError);
    if (doc.isNull()) {
        book.error = parseError.errorString();
        return book;
    }
    for (const QJsonValue &v : doc.object().value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject o = v.toObject();
        QStringList header;
        for (const QJsonValue &h : o.value(QStringLiteral("header")).toArray()) header << h.toString();
        book.sheets.append({o.value(QStringLiteral("title")).toString(), o.value(QStringLiteral("freeze")).toString(),
                            o.value(QStringLiteral("filter")).toString(), header, o.value(QStringLiteral("maxRow")).toInt(),
                            o.value(QStringLiteral("widths")).toObject(), o.value(QStringLiteral("cells")).toObject()});
    }
    return book;
}
