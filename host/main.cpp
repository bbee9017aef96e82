// atrio-host: loads the report module, hands it the connection text, opens
// "Relação de Bens" and releases the module, the way the suite's hosts do.
//
// The connection text comes from a file (--conexao) or is built from options;
// the password is never taken from a command-line value (it would show in the
// process list): it comes from ATRIO_PASSWORD or from --password-file.
//
// In modal mode (the default) the host creates no application object: the
// module creates its own on DBSyncXE and destroys it in LibExit. With
// --modeless the host creates its QApplication first, and runs its event loop
// until the module's windows are closed.

#include "host_options.h"
#include "relacaobens.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using host::Options;
using host::UsageError;

constexpr int kExitEntryPointFailed = 1;
constexpr int kExitUsage = 2;

void printError(const QString &message)
{
    std::fprintf(stderr, "atrio-host: %s\n", message.toLocal8Bit().constData());
}

QByteArray readFile(const QString &path, const QString &what)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The system's words come in the C library's language; the usual causes in ours.
        const QFileInfo info(path);
        const QString cause = !info.exists()     ? QStringLiteral("o arquivo não existe")
                              : info.isDir()      ? QStringLiteral("o caminho indica uma pasta")
                              : !info.isReadable() ? QStringLiteral("sem permissão de leitura")
                                                   : f.errorString();
        throw UsageError{QStringLiteral("não foi possível ler %1 %2: %3").arg(what, path, cause)};
    }
    return f.readAll();
}

// The connection text built from the options, UTF-8 with CR LF line ends.
QByteArray connectionTextFromOptions(const Options &o)
{
    QString password;
    if (!o.passwordFile.isEmpty()) {
        const QString text = QString::fromUtf8(readFile(o.passwordFile, QStringLiteral("o arquivo de senha")));
        password = text.section(u'\n', 0, 0);
        if (password.endsWith(u'\r')) password.chop(1);
    } else {
        password = qEnvironmentVariable("ATRIO_PASSWORD");
    }
    if (password.isEmpty())
        throw UsageError{QStringLiteral("senha não informada: defina ATRIO_PASSWORD ou use --password-file")};
    const auto line = [](const char *name, const QString &value, const char *option) {
        if (value.contains(u'\r') || value.contains(u'\n'))
            throw UsageError{QStringLiteral("o valor de %1 não pode conter quebras de linha").arg(QLatin1String(option))};
        return QLatin1String(name) + u'=' + value + QStringLiteral("\r\n");
    };
    QString text = line("SERVER NAME", o.server, "--server") + line("USER NAME", o.user, "--user") +
                   line("PASSWORD", password, "a senha");
    if (!o.company.isEmpty()) text += line("DEFAULT COMPANY", o.company, "--empresa");
    return text.toUtf8();
}

QString defaultLibraryPath()
{
    const QString exeDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QString beside = exeDir + QStringLiteral("/librelacaobens.so");
    if (QFileInfo::exists(beside)) return beside;
    return QFileInfo(exeDir + QStringLiteral("/../module/librelacaobens.so")).absoluteFilePath();
}

// The module's entry points, looked up by name.
struct Module {
    void *handle = nullptr;
    DBSyncXE_t DBSyncXE = nullptr;
    SetEmpresa_t SetEmpresa = nullptr;
    Ex_F_RRelacaoBens_t Ex_F_RRelacaoBens = nullptr;
    LibExit_t LibExit = nullptr;
    LibLastError_t LibLastError = nullptr;
    VisualizaArquivo_t VisualizaArquivo = nullptr;
    VerificaInstalacao_t VerificaInstalacao = nullptr;

    // Prints the error of the last entry-point call, if it failed.
    bool failed(const char *entryPoint) const
    {
        const char *error = LibLastError();
        if (!error || !*error) return false;
        printError(QStringLiteral("%1: %2").arg(QLatin1String(entryPoint), QString::fromUtf8(error)));
        return true;
    }
};

Module loadModule(const QString &path)
{
    Module m;
    // RTLD_NODELETE: Qt keeps references into a library that used it (its
    // registered types, objects cached in its static data) for the life of the
    // process, so the module stays mapped after it is closed.
    m.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m.handle) {
        // The loader's text is English: the cause in ours, from the file and the
        // dependency the loader names.
        const QString loader = QString::fromLocal8Bit(dlerror());
        const QFileInfo info(path);
        QString cause;
        if (!info.exists()) cause = QStringLiteral("o arquivo não existe");
        else if (info.isDir()) cause = QStringLiteral("o caminho indica uma pasta");
        else if (!info.isReadable()) cause = QStringLiteral("sem permissão de leitura");
        else if (const qsizetype colon = loader.indexOf(QStringLiteral(": cannot open shared object file")); colon > 0
                 && !loader.startsWith(path + u':'))
            cause = QStringLiteral("falta a biblioteca %1, de que ele depende").arg(loader.left(colon));
        else cause = QStringLiteral("o arquivo não é uma biblioteca que este sistema possa carregar");
        throw UsageError{QStringLiteral("não foi possível carregar o módulo %1: %2").arg(path, cause)};
    }
    const auto symbol = [&](const char *name) {
        void *p = dlsym(m.handle, name);
        if (!p) throw UsageError{QStringLiteral("o módulo %1 não exporta %2").arg(path, QLatin1String(name))};
        return p;
    };
    m.DBSyncXE = reinterpret_cast<DBSyncXE_t>(symbol("DBSyncXE"));
    m.SetEmpresa = reinterpret_cast<SetEmpresa_t>(symbol("SetEmpresa"));
    m.Ex_F_RRelacaoBens = reinterpret_cast<Ex_F_RRelacaoBens_t>(symbol("Ex_F_RRelacaoBens"));
    m.LibExit = reinterpret_cast<LibExit_t>(symbol("LibExit"));
    m.LibLastError = reinterpret_cast<LibLastError_t>(symbol("LibLastError"));
    m.VisualizaArquivo = reinterpret_cast<VisualizaArquivo_t>(symbol("VisualizaArquivo"));
    m.VerificaInstalacao = reinterpret_cast<VerificaInstalacao_t>(symbol("VerificaInstalacao"));
    return m;
}

bool anyWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); });
}

// One step of the installation check as the module reports it, printed at
// once: an installer watches a slow logon happen.
void printCheckStep(void *, int status, const char *title, const char *result, const char *whatToDo)
{
    static const char *const marks[] = {"✓", "✗", "–", "○"};
    const char *mark = status >= 0 && status < 4 ? marks[status] : "?";
    std::printf("%s %s: %s\n", mark, title, result);
    if (whatToDo && *whatToDo) std::printf("  O que fazer: %s\n", whatToDo);
    std::fflush(stdout);
}

// --verificar-instalacao: true when every step passed.
bool checkInstallation(const Module &m, const QByteArray &connectionText)
{
    const int failures = m.VerificaInstalacao(connectionText.constData(), printCheckStep, nullptr);
    if (failures < 0) {
        m.failed("VerificaInstalacao");
        return false;
    }
    if (failures == 0) std::puts("Verificação concluída: todos os passos passaram.");
    else if (failures == 1) std::puts("Verificação concluída: 1 passo falhou.");
    else std::printf("Verificação concluída: %d passos falharam.\n", failures);
    return failures == 0;
}

// DBSyncXE, SetEmpresa, Ex_F_RRelacaoBens (and the event loop when modeless),
// as the options ask; false when one of them failed.
bool runModule(const Module &m, const Options &o, const QByteArray &connectionText)
{
    if (!o.archive.isEmpty()) {
        // the host's application exists: the timer fires inside the preview's loop
        if (o.closeAfterMs >= 0)
            QTimer::singleShot(o.closeAfterMs, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible()) w->close();
            });
        m.VisualizaArquivo(o.archive.toUtf8().constData());
        return !m.failed("VisualizaArquivo");
    }
    if (o.installationCheck) return checkInstallation(m, connectionText);
    m.DBSyncXE(nullptr, nullptr, connectionText.constData());
    if (m.failed("DBSyncXE")) return false;
    if (o.setEmpresa) {
        m.SetEmpresa(*o.setEmpresa);
        if (m.failed("SetEmpresa")) return false;
    }
    if (o.connectionOnly) return true;
    // Created once an application object exists (the module's in modal mode):
    // it fires inside the modal dialog's own loop as well as in ours.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
    });
    if (o.closeAfterMs >= 0) closer.start(o.closeAfterMs);
    m.Ex_F_RRelacaoBens(nullptr, o.modeless ? 0 : 1);
    if (m.failed("Ex_F_RRelacaoBens")) return false;
    if (o.modeless) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [] {
            if (!anyWindowVisible()) QCoreApplication::quit();
        });
        poll.start(100);
        QApplication::exec();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The password passes through this process: no core dump may keep it.
    ::prctl(PR_SET_DUMPABLE, 0);
    // Qt's own messages (a missing XDG_RUNTIME_DIR, a damaged image) are
    // English and meant for developers, not for the host's users.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    Options options;
    QByteArray connectionText;
    try {
        options = host::parseOptions(argc, argv);
        if (options.help) {
            std::fputs(host::kHelp, stdout);
            return 0;
        }
        // an archive needs no connection
        const bool connects = options.archive.isEmpty() || !options.connectionFile.isEmpty() || options.connectionFromOptions;
        if (connects)
            connectionText = options.connectionFile.isEmpty()
                                 ? connectionTextFromOptions(options)
                                 : readFile(options.connectionFile, QStringLiteral("o arquivo de conexão"));
    } catch (const UsageError &e) {
        printError(e.message);
        return kExitUsage;
    }

    std::optional<QApplication> app;
    // A modeless dialog, or the preview of an archive, runs in the host's own event loop.
    if (options.modeless || !options.archive.isEmpty()) {
        // Without a display Qt would end the process instead of failing.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            printError(QStringLiteral("não há tela disponível para %1 (DISPLAY, WAYLAND_DISPLAY ou QT_QPA_PLATFORM)")
                           .arg(options.modeless ? QStringLiteral("--modeless") : QStringLiteral("--arquivo")));
            return kExitUsage;
        }
        app.emplace(argc, argv);
    }

    Module module;
    try {
        module = loadModule(options.library.isEmpty() ? defaultLibraryPath() : options.library);
    } catch (const UsageError &e) {
        printError(e.message);
        return kExitUsage;
    }

    bool ok = runModule(module, options, connectionText);
    module.LibExit();
    ok = !module.failed("LibExit") && ok;
    app.reset();
    dlclose(module.handle);
    return ok ? 0 : kExitEntryPointFailed;
}
