// Start-up of the module when the library is loaded.

#include "module_lifecycle.h"

namespace {

// Module layer: its one static instance runs the start-up when the runtime
// initialises the library.
struct Loader {
    Loader() noexcept
    {
        try {
            module::startUp();
        } catch (...) {
            // The entry points then report that the module did not start.
        }
    }
};

const Loader g_loader;

} // namespace
