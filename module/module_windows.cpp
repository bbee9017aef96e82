#include "module_windows.h"

#include "components/C_PesquisaGlobal7.h"
#include "session/U_Global_Library.h"

#include <QWidget>

namespace module {

void createModuleWindows(QWidget *owner)
{
    // The global search dialog, kept hidden until LibExit, on the main connection.
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(Global_Library->DBXConnection, owner);
}

void destroyModuleWindows()
{
    delete F_PesquisaGlobal7;  // its destructor clears the reference
}

} // namespace module
