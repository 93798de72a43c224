#include "execute/stop/stop_flags.h"

namespace pm {

namespace {
// Constant-initialized, so the hooks can touch it before any constructor of this module runs.
constinit StopFlags PROCESS_STOP_FLAGS;
}  // namespace

StopFlags& process_stop_flags() noexcept { return PROCESS_STOP_FLAGS; }

}  // namespace pm
