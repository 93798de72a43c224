#include "windows/win32.h"

#include "windows/execute/win32_executor.h"

#include <cstdint>
#include <utility>

#include "base/clock.h"
#include "execute/stop/stop_flags.h"
#include "shell/messages.h"
#include "windows/capture/capture_tests.h"
#include "windows/execute/win32_desktop.h"
#include "windows/worker/spawner_win32.h"

namespace pm::win {

Spawner& own_worker_spawner() {
  // It keeps no handle and looks up the program's path at each start, so one instance serves
  // both clients for as long as the process runs.
  static Win32Spawner spawner;
  return spawner;
}

ExecutorHandle start_executor(HWND palette, std::string profile_dir, Spawner& router_spawner,
                              Spawner& observer_spawner) {
  const ExecutorPorts ports{
      .desktop = win32_desktop(),
      .clock = monotonic_clock(),
      .flags = process_stop_flags(),
      .router_spawner = router_spawner,
      .observer_spawner = observer_spawner,
      .palette = reinterpret_cast<std::uintptr_t>(palette),
      .append_journal = history_journal(),
      .capture = capture_tests(),
  };
  // A palette window that is already gone is no concern of the executor's, so the post's
  // result is not looked at.
  auto wake_ui = [palette] { static_cast<void>(PostMessageW(palette, WM_EXECUTOR_STATUS, 0, 0)); };
  return pm::start_executor(ports, std::move(wake_ui), std::move(profile_dir));
}

}  // namespace pm::win
