#include "module_windows.h"

#include "components/C_PesquisaGlobal7.h"

#include <QWidget>

namespace module {

void createModuleWindows(QWidget *owner)
{
    // The global search dialog, kept hidden until LibExit; it finds the main
    // connection through Global_Library.
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(owner);
}

void destroyModuleWindows()
{
    delete F_PesquisaGlobal7;  // its destructor clears the reference
}

} // namespace module
