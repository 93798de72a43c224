#pragma once
// The executor of the desktop program: the Windows executor thread with this program's own
// rules workers. One object per program run, joined before it is dropped.
#include "windows/win32.h"

#include <string>

#include "execute/executor.h"

namespace pm::win {

class DesktopExecutor {
 public:
  DesktopExecutor() = default;
  DesktopExecutor(const DesktopExecutor&) = delete;
  DesktopExecutor& operator=(const DesktopExecutor&) = delete;

  // Starts the thread; when the system refuses it, every job send fails.
  [[nodiscard]] ExecutorHandle start(HWND palette, std::string profile_dir);
};

}  // namespace pm::win
