#include "report_mail.h"

#include "reporting/pdf_device.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace framework {

namespace {

// How long the mail command may take to hand the message over. A desktop mail
// program opened by the command may stay open: a command still running then
// has answered.
constexpr int kAnswerMs = 20000;

// One private folder per process; removed when the application object goes.
QString privateFolder()
{
    static QTemporaryDir *dir = nullptr;
    if (!dir || !dir->isValid()) {
        delete dir;
        dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/relacaobens-mail-XXXXXX"));
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] {
                delete dir;
                dir = nullptr;
            });
    }
    if (!dir->isValid()) throw std::runtime_error("Não foi possível criar a pasta temporária do e-mail.");
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir->path();
}

} // namespace

QString mailCommand()
{
    const QString command = qEnvironmentVariable("ATRIO_MAIL_COMMAND");
    return command.isEmpty() ? QStringLiteral("xdg-email") : command;
}

QString sendByMail(reporting::PageSource &source, const QString &subject, const QString &fileName)
{
    const QString path = QDir(privateFolder()).filePath(fileName);
    reporting::writePdf(source, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    auto *mail = new QProcess;
    mail->setProgram(mailCommand());
    mail->setArguments({QStringLiteral("--subject"), subject, QStringLiteral("--attach"), path});
    mail->setProcessChannelMode(QProcess::ForwardedChannels);
    mail->start();
    if (!mail->waitForStarted()) {
        const QString error = mail->errorString();
        delete mail;
        throw MailUnavailable(error);
    }
    if (!mail->waitForFinished(kAnswerMs)) {
        // still running: the mail program is open with the message; it goes its own way
        QObject::connect(mail, &QProcess::finished, mail, &QObject::deleteLater);
        return path;
    }
    const std::unique_ptr<QProcess> finished(mail);
    if (mail->exitStatus() != QProcess::NormalExit || mail->exitCode() != 0)
        throw MailUnavailable(
            QStringLiteral("o comando %1 terminou com o código %2").arg(mail->program()).arg(mail->exitCode()));
    return path;
}

} // namespace framework
