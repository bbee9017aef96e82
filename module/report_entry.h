#pragma once
// What Ex_F_RRelacaoBens does once the entry point has checked the module's
// state: creates the asset list dialog and shows it. Module layer.

#include <QDateTime>
#include <QString>

namespace module {

// `modal`: compare the clocks, then wait until the dialog closes; else show it
// and return at once. The dialog of a modal call is destroyed before returning.
void openAssetListDialog(bool modal);

// Shows the pages of the report archive named by `name` (the bytes as the
// system spells them, not necessarily UTF-8) in a preview window of its own
// and returns when the user closes it.
void openArchivePreview(const QByteArray &name);

// True when the server's clock and the local one are at most 0.125 day apart
// (both naive wall-clock readings).
bool clocksAgree(const QDateTime &server, const QDateTime &local);

} // namespace module
