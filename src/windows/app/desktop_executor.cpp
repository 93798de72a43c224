#include "windows/app/desktop_executor.h"

#include <utility>

#include "base/clock.h"
#include "execute/stop_flags.h"
#include "windows/execute/win32_desktop.h"
#include "windows/ui/ui_session.h"

namespace pm::win {

ExecutorHandle DesktopExecutor::start(HWND palette, std::string profile_dir) {
  const ExecutorPorts ports{
      .desktop = win32_desktop(),
      .clock = monotonic_clock(),
      .flags = process_stop_flags(),
      .router_spawner = router_spawner_,
      .observer_spawner = observer_spawner_,
      .palette = handle_value(palette),
      .append_journal = history_journal(),
      .capture = {},
  };
  return start_executor(
      ports, [palette] { PostMessageW(palette, WM_EXECUTOR_STATUS, 0, 0); },
      std::move(profile_dir));
}

}  // namespace pm::win
