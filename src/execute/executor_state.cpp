/*
 * Builds the state the executor's jobs share and supplies its two outlets, the journal append and
 * the message to the UI.
 */
#include "execute/executor_state.h"

#include <utility>

#include "audit/history.h"

namespace pm {

JournalWriter history_journal() {
  return [](std::string_view folder, const Record& record, std::uint16_t retention_days) {
    return append_history(folder, record, retention_days);
  };
}

// In the initializers `ports` is the parameter: the member of that name is declared last, so it is
// not yet built when the clients are.
ExecutorState::ExecutorState(const ExecutorPorts& ports, NotifyUi notify_ui,
                             std::string profile_dir)
    : notify_ui(std::move(notify_ui)),
      profile_dir(std::move(profile_dir)),
      router(ports.router_spawner, ports.flags.signals(), ports.clock),
      observer(ports.observer_spawner, ports.flags.signals(), ports.clock),
      ports(ports) {}

void ExecutorState::notify(std::string_view text, bool urgent) {
  if (notify_ui) notify_ui(std::string(text), urgent);
}

}  // namespace pm
