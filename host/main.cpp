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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// A file name as typed, for messages (bytes that are not UTF-8 shown as "�").
QString shown(const QByteArray &name)
{
    return QString::fromLocal8Bit(name);
}

// The usual causes of a file that cannot be read or loaded, in our words: the
// system's come in the C library's language.
QString causeFor(const QByteArray &name, int error)
{
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == EACCES ? QStringLiteral("sem permissão para chegar à pasta do arquivo")
                               : QStringLiteral("o arquivo não existe");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("o caminho indica uma pasta");
    if (::access(name.constData(), R_OK) != 0) return QStringLiteral("sem permissão de leitura");
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

// Opened by the bytes typed, which need not be valid UTF-8 (Qt would spell
// the name through UTF-8 and look for another file).
QByteArray readFile(const QByteArray &path, const QString &what)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    const bool isFolder = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const int error = errno;
    QFile f;
    if (fd < 0 || isFolder || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0 && !f.isOpen()) ::close(fd);
        throw UsageError{QStringLiteral("não foi possível ler %1 %2: %3").arg(what, shown(path), causeFor(path, error ? error : EIO))};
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

// The module beside the program, the one installed with it (found from the
// program's folder, so that an installed tree moved elsewhere loads its own),
// the build tree's; else its SONAME, which the loader looks up in the system's
// library folders.
QByteArray defaultLibraryPath()
{
    const QString exeDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    for (const QString &candidate : {QStringLiteral("librelacaobens.so"), QStringLiteral(RB_MODULE_FROM_BINDIR),
                                     QStringLiteral("../module/librelacaobens.so")}) {
        const QFileInfo file(exeDir + u'/' + candidate);
        if (file.exists()) return QFile::encodeName(QDir::cleanPath(file.absoluteFilePath()));
    }
    return QByteArrayLiteral(RB_MODULE_SONAME);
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

Module loadModule(const QByteArray &path)
{
    Module m;
    // RTLD_NODELETE: Qt keeps references into a library that used it (its
    // registered types, objects cached in its static data) for the life of the
    // process, so the module stays mapped after it is closed.
    m.handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m.handle) {
        // The loader's text is English: the cause in ours, from the file and the
        // dependency the loader names.
        const QString loader = QString::fromLocal8Bit(dlerror());
        // A name without a folder is looked up in the loader's folders, not in ours.
        const bool searched = !path.contains('/');
        QString cause = searched ? QString() : causeFor(path, 0);
        if (cause.isEmpty()) {
            const qsizetype colon = loader.indexOf(QStringLiteral(": cannot open shared object file"));
            if (colon > 0 && !loader.startsWith(shown(path) + u':'))
                cause = QStringLiteral("falta a biblioteca %1, de que ele depende").arg(loader.left(colon));
            else if (searched && colon > 0)
                cause = QStringLiteral("não foi encontrado nas pastas de bibliotecas do sistema "
                                       "(informe o arquivo com --biblioteca)");
            else
                cause = QStringLiteral("o arquivo não é uma biblioteca que este sistema possa carregar");
        }
        throw UsageError{QStringLiteral("não foi possível carregar o módulo %1: %2").arg(shown(path), cause)};
    }
    const auto symbol = [&](const char *name) {
        void *p = dlsym(m.handle, name);
        if (!p) throw UsageError{QStringLiteral("o módulo %1 não exporta %2").arg(shown(path), QLatin1String(name))};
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
        m.VisualizaArquivo(o.archive.constData());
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
