// The library's exported entry points. Each one runs on the host's thread,
// catches every error and keeps its message for LibLastError, so no C++
// exception ever crosses into the host.

#include "relacaobens.h"

#include "module_lifecycle.h"
#include "report_entry.h"
#include "framework/ui_services.h"
#include "reports/asset_list/asset_list_statements.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/installation_check.h"

#include <QCoreApplication>

#include <string>

namespace {

// LibLastError hands out a pointer into this string, so the next guarded call, which clears it,
// ends the life of that text.
std::string g_lastError;

template <class F>
void guarded(F &&body) noexcept
{
    g_lastError.clear();
    try {
        body();
    } catch (const framework::EAbort &) {
        // A dropped user action is no error.
    } catch (...) {
        // Building the message can itself throw, for instance when memory runs out. Without this
        // inner try the exception would leave a noexcept function and end the host's process.
        try {
            g_lastError = framework::exceptionMessage(std::current_exception()).toStdString();
            // The host reads an empty text as success, so an error without a message gets a fixed
            // one.
            if (g_lastError.empty()) g_lastError = "Erro sem descrição no módulo.";
        } catch (...) {
            g_lastError = "Erro inesperado no módulo.";
        }
    }
}

} // namespace

extern "C" {

RB_REGISTER_CALL void DBSyncXE(void *, void *, const char *connectionText)
{
    guarded([connectionText] {
        module::requireLoaded();
        module::ensureApplication();
        const QByteArray bytes(connectionText ? connectionText : "");
        data::Connection *connection = Global_Library->DBXConnection;
        // The old session ends before the new text is parsed: if parsing throws, the connection
        // stays closed and requireConnected refuses the calls that need it.
        connection->close();
        session::applyConnectionText(*connection,
                                     session::parseConnectionText(session::decodeConnectionText(bytes)));
        connection->open();
    });
}

RB_STACK_CALL void SetEmpresa(double company)
{
    guarded([company] {
        module::requireConnected();
        Global_Library->SetEmpresa(company);
    });
}

RB_REGISTER_CALL void Ex_F_RRelacaoBens(void *, unsigned char modal)
{
    guarded([modal] {
        module::requireConnected();
        module::openAssetListDialog(modal != 0);
    });
}

void VisualizaArquivo(const char *path)
{
    guarded([path] {
        module::requireLoaded();
        module::ensureApplication();
        module::openArchivePreview(QByteArray(path ? path : ""));
    });
}

int VerificaInstalacao(const char *connectionText, VerificaInstalacaoPasso_t step, void *context)
{
    // Stays -1 when guarded catches an error before runInstallationCheck returns its count.
    int failures = -1;
    guarded([&] {
        module::requireLoaded();
        // Declared before the check so that a plain application object made here outlives the
        // check's work.
        const auto application = module::coreApplicationIfNone();
        const QByteArray bytes(connectionText ? connectionText : "");
        failures = session::runInstallationCheck(
            session::parseConnectionText(session::decodeConnectionText(bytes)), asset_list::shippedStatements(),
            [&](const session::CheckStep &s) {
                // The host may pass no callback. The toUtf8 temporaries live until the call
                // expression ends, so the pointers hold only during step.
                if (step)
                    step(context, int(s.status), s.title.toUtf8().constData(), s.result.toUtf8().constData(),
                         s.whatToDo.toUtf8().constData());
            });
    });
    return failures;
}

void LibExit(void)
{
    guarded([] { module::shutDown(); });
}

const char *LibLastError(void)
{
    // Not run through guarded, which would clear the very text to be returned.
    return g_lastError.c_str();
}

} // extern "C"
