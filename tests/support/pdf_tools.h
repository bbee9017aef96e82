#pragma once
// Reading back the PDF files the tests write, with poppler's tools
// (pdfinfo, pdftotext, pdffonts).

#include <QProcess>
#include <QString>
#include <QStringList>

// Standard output of the tool; a text naming the failure when it does not end
// well, so that no assertion on its output passes by accident.
inline QString pdfTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value of one "Key: value" line of pdfinfo's output.
inline QString pdfInfoLine(const QString &info, const QString &key)
{
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
    return {};
}

// The text of the file, laid out as on its pages; pages end with a form feed.
inline QString pdfText(const QString &path)
{
    return pdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}
