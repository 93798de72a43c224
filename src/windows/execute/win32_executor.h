#pragma once
// The executor thread as this program runs it: the session's desktop, the one real clock and
// the process's stop flags, the history journal in the profile folder, rules workers started
// as child processes, and a notify_ui that wakes the palette window with WM_EXECUTOR_STATUS
// after each status message. Every decision stays in the portable executor.
#include "windows/win32.h"

#include <string>

#include "execute/executor.h"
#include "worker/spawner.h"

namespace pm::win {

// This program's own executable started again as a rules worker (with --worker). One instance
// for the process, which never ends it.
[[nodiscard]] Spawner& own_worker_spawner();

// Starts the executor thread for `palette`, with the router's and the observer's workers from
// the two spawners (both this program's worker unless the caller names others). The spawners
// must outlive the thread, which the caller joins after sending Shutdown.
[[nodiscard]] ExecutorHandle start_executor(HWND palette, std::string profile_dir,
                                            Spawner& router_spawner = own_worker_spawner(),
                                            Spawner& observer_spawner = own_worker_spawner());

}  // namespace pm::win
