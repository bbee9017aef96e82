#include "module_windows.h"

#include <QWidget>

namespace module {

void createModuleWindows(QWidget *owner)
{
    // The global search dialog F_PesquisaGlobal7 is created here, owned by `owner`.
    Q_UNUSED(owner);
}

void destroyModuleWindows()
{
    // F_PesquisaGlobal7 is destroyed here and its reference cleared.
}

} // namespace module
