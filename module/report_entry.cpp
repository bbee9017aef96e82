#include "report_entry.h"

#include "module_lifecycle.h"

namespace module {

void openAssetListDialog(bool modal)
{
    Q_UNUSED(modal);
    throw ModuleError(QStringLiteral("O diálogo \"Relação de Bens\" não está disponível nesta versão do módulo."));
}

} // namespace module
