/*
 * Adds one entry per call to a daily text file, going from folder to file name to entry text to
 * encoded bytes. The file is opened and closed within the call, so no handle is kept between
 * entries.
 */
#include "activity_log.h"

#include "windows1252.h"
#include "data/file_error.h"
#include "data/format_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace session {

namespace {

QString logFileName(const QString &Nome, const QDateTime &now)
{
    const QString day = data::formatDateTime(QStringLiteral("yymmdd"), now);
    // Nothing is put between name and day; the default name brings its own underscore.
    return (Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome) + day + QStringLiteral(".txt");
}

QString entryText(const QString &msg, QDateTime (*clock)())
{
    static const QString crlf = QStringLiteral("\r\n");
    // The test is case-sensitive and finds the word anywhere in the message. "INICIO" is tested
    // first, so a message holding both words gets no empty line after it.
    if (msg.contains(u"INICIO")) return msg + crlf;
    if (msg.contains(u"FIM")) return msg + crlf + crlf;
    // "nn" is the minutes token of the module's date notation.
    return data::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), clock()) + QStringLiteral(" - ") + msg + crlf;
}

} // namespace

QString hostExecutableFolder()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

void writeActivityLog(const QString &baseFolder, const QString &msg, const QString &Nome, QDateTime (*clock)())
{
    // This reading names the file; entryText() reads the clock again for the stamp, so around
    // midnight the two can differ by a day.
    const QDateTime callStart = clock();
    QString folder = baseFolder;
    if (!folder.endsWith(u'/')) folder += u'/';
    folder += QStringLiteral("LogPDV/");
    if (!QDir().mkpath(folder)) return;

    QFile file(folder + logFileName(Nome, callStart));
    const auto fail = [&file] {
        throw InOutError(QStringLiteral("Erro de entrada/saída no arquivo de log \"%1\": %2")
                             .arg(QDir::toNativeSeparators(file.fileName()), data::fileErrorText(file, true)));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) fail();
    const QByteArray bytes = toWindows1252(entryText(msg, clock));
    // The flush brings out errors that buffering would hide, such as a full disk; a short write
    // counts as a failure too.
    if (file.write(bytes) != bytes.size() || !file.flush()) fail();
    file.close();
    if (file.error() != QFileDevice::NoError) fail();
}

} // namespace session
