#pragma once
// Life of the module inside the host's process: start-up at load, the
// application object and the hidden window that owns the module's dialogs,
// and the release in LibExit. Module layer; everything runs on the host's
// user-interface thread.

#include "data/error.h"

#include <QString>

#include <memory>

class QCoreApplication;
class QWidget;

namespace module {

// An error of the module layer itself (not of the database), in Portuguese,
// handed to the host through LibLastError.
class ModuleError : public data::Error {
public:
    using data::Error::Error;
};

// At load: creates Global_Library, sets the format settings, and when the host
// already has its QApplication, asks it for a turn to create the module's
// windows (see module_windows.h). No database work.
void startUp();

// Makes sure an application object exists: the host's QApplication, else one
// of the module's own (destroyed in LibExit); then the hidden window and the
// module's windows. Throws ModuleError when no QApplication can be had.
void ensureApplication();

// For work without windows (the installation check): Qt loads SQL drivers
// only with an application object, so a plain one is created when none exists,
// destroyed with the returned holder; null when one exists.
std::unique_ptr<QCoreApplication> coreApplicationIfNone();

// The hidden top-level window that owns the module's dialogs, so that the
// dialogs left open go when the module is released. Null until an
// application object is known.
QWidget *applicationWindow();

// LibExit: the module's windows, the dialogs left open, Global_Library, then
// the module's own application object. A second call does nothing.
void shutDown();

// Throw ModuleError after LibExit, and (requireConnected) before DBSyncXE
// opened the connection.
void requireLoaded();
void requireConnected();

} // namespace module
