/*
 * Hands the start to start_executor, moving the folder string on; the object keeps no state.
 */
#include "windows/app/desktop_executor.h"

#include <utility>

#include "windows/execute/win32_executor.h"

namespace pm::win {

ExecutorHandle DesktopExecutor::start(HWND palette, std::string profile_dir) {
  return start_executor(palette, std::move(profile_dir));
}

}  // namespace pm::win
