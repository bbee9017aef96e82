#pragma once
// What Ex_F_RRelacaoBens does once the entry point has checked the module's
// state: creates the asset list dialog and shows it. Module layer.

namespace module {

// `modal`: wait until the dialog closes; else show it and return at once.
void openAssetListDialog(bool modal);

} // namespace module
