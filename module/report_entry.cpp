#include "report_entry.h"

#include "data/byte_name.h"
#include "data/error.h"
#include "data/field_types.h"
#include "framework/C_Global_Form7.h"
#include "framework/U_Preview7.h"
#include "framework/ui_services.h"
#include "module_lifecycle.h"
#include "reports/asset_list/U_RRelacaoBens.h"
#include "session/U_Global_Library.h"
#include "session/db_helpers.h"

#include <memory>

namespace module {

namespace {

// The largest accepted difference between the server's clock and the local
// one before the dialog opens modally: 0.125 day, both bounds included.
constexpr qint64 kClockToleranceSeconds = 3 * 60 * 60;

} // namespace

void openArchivePreview(const QByteArray &name)
{
    const data::ByteName archive(name);
    // a top-level window of the module, like every preview
    const auto preview = framework::createPreview(nullptr);
    try {
        preview->ExecuteArchive(archive.path());
    } catch (const data::Error &e) {
        // the name the user gave, not the descriptor it was reached by
        throw data::FileError(QString(e.message()).replace(archive.path(), archive.shown()));
    }
}

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    // The server's DATE holds whole seconds: the local reading is taken to the
    // second too, so that a difference of exactly 0.125 day is within bounds.
    const QDateTime localSeconds = local.addMSecs(-local.time().msec());
    return !(server.addSecs(-kClockToleranceSeconds) > localSeconds || server.addSecs(kClockToleranceSeconds) < localSeconds);
}

void openAssetListDialog(bool modal)
{
    data::Connection *connection = Global_Library->DBXConnection;
    std::unique_ptr<TF_RRelacaoBens> dialog(framework::createForm<TF_RRelacaoBens>(connection, applicationWindow()));
    F_RRelacaoBens = dialog.get();

    const QDateTime server = session::GetDataHoraServidor(*connection);
    const QDateTime local = data::currentNaiveDateTime();
    if (!modal) {
        dialog->show();
        dialog.release();  // owned by the module's window until LibExit
        return;
    }
    if (!clocksAgree(server, local)) {
        framework::showMessage(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                               framework::MessageIcon::Warning);
        return;
    }
    dialog->exec();
}

} // namespace module
