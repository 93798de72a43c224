#pragma once
// The executor thread's own state, never shared with another thread: the way to the UI, the
// profile folder, the two worker clients, the one remembered window placement, and the parts of
// the system that the jobs work through.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "audit/record.h"
#include "base/clock.h"
#include "base/file.h"
#include "execute/desktop.h"
#include "execute/job.h"
#include "execute/run/placement_memory.h"
#include "execute/status_message.h"
#include "execute/stop/stop_flags.h"
#include "worker/client.h"
#include "worker/spawner.h"

namespace pm {

struct ExecutorState;

// Appends one step's record to the journal in `folder`, as append_history does; a retention of
// 0 days writes nothing.
using JournalWriter = std::function<IoResult<void>(std::string_view folder, const Record& record,
                                                   std::uint16_t retention_days)>;

// The executor's journal writer: append_history.
[[nodiscard]] JournalWriter history_journal();

// The capture diagnostics' two tests. Each ends, however it ends, by clearing command_running
// and then sending its one final message.
struct CaptureTests {
  std::function<void(ExecutorState&, CaptureDisplayJob)> display;
  std::function<void(ExecutorState&, CaptureWindowJob)> window;
};

// What the executor works through; it owns none of it. The desktop, the clock and the flags are
// shared with other threads (each is safe for that); the spawners start the two clients'
// workers, and may be one and the same.
struct ExecutorPorts {
  const Desktop& desktop;
  Clock& clock;
  StopFlags& flags;
  Spawner& router_spawner;
  Spawner& observer_spawner;
  // The palette window: the one window other than the target that may be in front while the
  // foreground returns to the target after the palette closed.
  WindowHandle palette = 0;
  JournalWriter append_journal = history_journal();
  CaptureTests capture;
};

struct ExecutorState {
  ExecutorState(const ExecutorPorts& ports, NotifyUi notify_ui, std::string profile_dir);

  // Sends one status message, unless the way to the UI has already been dropped.
  void notify(std::string_view text, bool urgent);

  NotifyUi notify_ui;
  std::string profile_dir;
  // Load and Route; created empty, its worker starts with the first Reload.
  WorkerClient router;
  // Observe only; its worker starts with the first chord action.
  WorkerClient observer;
  // Lives as long as the thread, across runs and reloads, until a restore takes it.
  std::optional<PlacementMemory> placement;
  ExecutorPorts ports;
};

}  // namespace pm
