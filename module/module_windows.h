#pragma once
// The module-wide windows that live from start-up to LibExit (the global
// search dialog F_PesquisaGlobal7). Module layer.

class QWidget;

namespace module {

// Called once, as soon as the module's application object exists and the
// library's static data is ready: in the host's first event-loop turn after
// load when the host already has its QApplication, else in the first
// DBSyncXE, whichever comes first. Global_Library exists by then.
// `owner` is the module's hidden application window.
void createModuleWindows(QWidget *owner);

// Called first in LibExit, while Global_Library still exists.
void destroyModuleWindows();

} // namespace module
