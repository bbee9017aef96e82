#include "report_mail.h"

#include "data/error.h"
#include "reporting/pdf_device.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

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
    if (!dir->isValid()) throw data::FileError(QStringLiteral("Não foi possível criar a pasta temporária do e-mail."));
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir->path();
}

// A mail program may outlive this program (its composer window stays open
// after the host has ended): its process object belongs to an owner that is
// never destroyed, so that the end of the program neither kills the mail
// program nor loses track of the object.
QObject *mailProcesses()
{
    static QObject *const owner = new QObject;
    return owner;
}

} // namespace

QString mailCommand()
{
    const QString command = qEnvironmentVariable("ATRIO_MAIL_COMMAND");
    return command.isEmpty() ? QStringLiteral("xdg-email") : command;
}

QString sendByMail(reporting::PageSource &source, const QString &subject, const QString &fileName, QObject *context,
                   std::function<void(const QString &reason)> unavailable)
{
    const QString path = QDir(privateFolder()).filePath(fileName);
    reporting::writePdf(source, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    // The process deletes itself once it ends; whatever it says after the
    // answer time, or once the window is gone, is no longer told.
    auto *mail = new QProcess(mailProcesses());
    auto *answerTime = new QTimer(mail);
    answerTime->setSingleShot(true);
    answerTime->start(kAnswerMs);
    const QPointer<QObject> window(context);
    const auto fail = [mail, answerTime, window, unavailable](const QString &detail) {
        if (!answerTime->isActive() || !window) return;
        answerTime->stop();
        unavailable(detail);
    };
    QObject::connect(mail, &QProcess::errorOccurred, mail, [mail, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        fail(mail->errorString());
        mail->deleteLater();
    });
    QObject::connect(mail, &QProcess::finished, mail, [mail, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail(QStringLiteral("o comando %1 terminou com o código %2").arg(mail->program()).arg(code));
        mail->deleteLater();
    });
    mail->setProgram(mailCommand());
    mail->setArguments({QStringLiteral("--subject"), subject, QStringLiteral("--attach"), path});
    mail->setProcessChannelMode(QProcess::ForwardedChannels);
    mail->start();
    return path;
}

} // namespace framework
