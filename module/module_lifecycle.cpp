#include "module_lifecycle.h"

#include "module_windows.h"
#include "session/U_Global_Library.h"
#include "data/format_settings.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace module {

namespace {

// What the module holds between load and LibExit. Plain pointers: nothing here
// may be destroyed by the runtime at unload, when the host's Qt objects may
// already be gone; LibExit releases them.
struct ModuleState {
    bool released = false;
    bool windowsCreated = false;
    QApplication *ownApplication = nullptr;
    QWidget *applicationWindow = nullptr;
};

ModuleState g_state;

// QApplication keeps references to these for its whole life.
int g_argc = 1;
char g_programName[] = "relacaobens";
char *g_argv[] = {g_programName, nullptr};

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void applicationKnown()
{
    if (!g_state.applicationWindow) {
        g_state.applicationWindow = new QWidget;
        g_state.applicationWindow->setObjectName(QStringLiteral("Application"));
        // Qt's own dialogs and menus (print dialog, an edit's context menu)
        // speak Portuguese too; the translator goes with the module's window.
        auto *translator = new QTranslator(g_state.applicationWindow);
        if (translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
    }
    if (!g_state.windowsCreated) {
        g_state.windowsCreated = true;
        createModuleWindows(g_state.applicationWindow);
    }
}

} // namespace

void startUp()
{
    Global_Library = new TGlobal_Library;
    // The static data of the library's other parts may not be initialised
    // while this runs, so their windows are created from the event loop. The
    // call is posted to Global_Library so that LibExit cancels it.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(Global_Library, &applicationKnown, Qt::QueuedConnection);
    data::initFormatSettings();
}

void ensureApplication()
{
    if (!QCoreApplication::instance()) {
        // Without a display Qt would end the host's process instead of failing.
        if (!displayAvailable())
            throw ModuleError(QStringLiteral(
                "Não há tela disponível para as janelas do módulo (DISPLAY, WAYLAND_DISPLAY ou QT_QPA_PLATFORM)."));
        g_state.ownApplication = new QApplication(g_argc, g_argv);
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw ModuleError(QStringLiteral(
            "O programa hospedeiro criou um objeto de aplicação sem janelas; o módulo precisa de um QApplication."));
    applicationKnown();
}

std::unique_ptr<QCoreApplication> coreApplicationIfNone()
{
    if (QCoreApplication::instance()) return nullptr;
    return std::make_unique<QCoreApplication>(g_argc, g_argv);
}

QWidget *applicationWindow()
{
    return g_state.applicationWindow;
}

void shutDown()
{
    if (g_state.released) return;
    g_state.released = true;
    if (g_state.windowsCreated) destroyModuleWindows();
    // Dialogs left open use the main connection: they go before Global_Library.
    delete g_state.applicationWindow;
    g_state.applicationWindow = nullptr;
    delete Global_Library;  // clears the reference
    delete g_state.ownApplication;
    g_state.ownApplication = nullptr;
}

void requireLoaded()
{
    if (g_state.released)
        throw ModuleError(QStringLiteral("O módulo já foi finalizado (LibExit) e não pode mais ser usado."));
    if (!Global_Library) throw ModuleError(QStringLiteral("O módulo não foi iniciado corretamente ao ser carregado."));
}

void requireConnected()
{
    requireLoaded();
    if (!Global_Library->DBXConnection->connected())
        throw ModuleError(QStringLiteral(
            "A conexão com o banco de dados não está aberta: o módulo precisa de DBSyncXE antes desta chamada."));
}

} // namespace module
