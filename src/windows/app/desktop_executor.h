#pragma once
// The executor of the desktop program: the system's desktop, clock and stop flags, a worker
// spawner per client, the history journal, and a wake-up that posts WM_EXECUTOR_STATUS to the
// palette window. The services live as long as this object, which outlives the thread's join.
#include "windows/win32.h"

#include <string>

#include "execute/executor.h"
#include "windows/worker/spawner_win32.h"

namespace pm::win {

class DesktopExecutor {
 public:
  DesktopExecutor() = default;
  DesktopExecutor(const DesktopExecutor&) = delete;
  DesktopExecutor& operator=(const DesktopExecutor&) = delete;

  // Starts the thread; when the system refuses it, every job send fails.
  [[nodiscard]] ExecutorHandle start(HWND palette, std::string profile_dir);

 private:
  Win32Spawner router_spawner_;
  Win32Spawner observer_spawner_;
};

}  // namespace pm::win
