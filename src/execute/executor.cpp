#include "execute/executor.h"

#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "audit/history.h"
#include "execute/run/router_requests.h"
#include "execute/run/rule_run.h"
#include "execute/run/run_stamps.h"

namespace pm {

namespace {

// The journal's cutoff is taken on the executor's own clock, like every other time it writes.
IoResult<void> prune_journal(ExecutorState& state, std::uint16_t retention_days) {
  return prune_history(state.profile_dir, retention_days,
                       unix_seconds_at_filetime(state.ports.clock.system_time()));
}

void reload(ExecutorState& state, const ReloadJob& job) {
  if (!job.rulebook) return;
  const LoadedRulebook& book = *job.rulebook;
  if (auto loaded =
          load_into_router(state.router, RulebookText{book.text, book.compiled.fingerprint});
      !loaded) {
    state.notify(loaded.error(), true);
  }
  // The journal is pruned whether or not a worker holds the rulebook.
  if (!prune_journal(state, book.compiled.retention_days)) {
    state.notify(HISTORY_CLEANUP_FAILED, true);
  }
}

void clean_history(ExecutorState& state, const CleanHistoryJob& job) {
  if (!prune_journal(state, job.retention_days)) state.notify(UNABLE_TO_CLEAN_HISTORY, true);
}

// A capture test runs through the diagnostics' hook; without one the job ends at once, so that
// the command the UI started for it does not hold the gate shut.
template <class CaptureJob>
void capture(ExecutorState& state, const std::function<void(ExecutorState&, CaptureJob)>& test,
             CaptureJob job) {
  if (test) {
    test(state, std::move(job));
  } else {
    state.ports.flags.command_running.clear();
  }
}

}  // namespace

void executor_thread(const ExecutorPorts& ports, NotifyUi notify_ui,
                     ChannelReceiver<Job> job_receiver, std::string profile_dir) {
  {
    ExecutorState state(ports, std::move(notify_ui), std::move(profile_dir));
    for (;;) {
      auto job = job_receiver.receive();
      if (!job || std::holds_alternative<ShutdownJob>(*job)) break;
      std::visit(
          [&](auto&& j) {
            using T = std::decay_t<decltype(j)>;
            if constexpr (std::is_same_v<T, ReloadJob>) {
              reload(state, j);
            } else if constexpr (std::is_same_v<T, RunJob>) {
              run_rule(state, std::move(j));
            } else if constexpr (std::is_same_v<T, CleanHistoryJob>) {
              clean_history(state, j);
            } else if constexpr (std::is_same_v<T, CaptureDisplayJob>) {
              capture(state, state.ports.capture.display, std::move(j));
            } else if constexpr (std::is_same_v<T, CaptureWindowJob>) {
              capture(state, state.ports.capture.window, std::move(j));
            }
          },
          std::move(*job));
      // The job, and with it its rulebook and exclusions references, is released here.
    }
    state.router.teardown();
    state.observer.teardown();
    state.notify_ui = nullptr;
    state.placement.reset();
  }
  // Jobs still queued behind a Shutdown are dropped with the channel.
  job_receiver.reset();
}

ExecutorHandle start_executor(const ExecutorPorts& ports, std::function<void()> wake_ui,
                              std::string profile_dir) {
  auto [job_sender, job_receiver] = make_channel<Job>();
  auto [status_sender, status_receiver] = make_channel<StatusMessage>();
  ExecutorHandle handle{std::move(job_sender), std::move(status_receiver), {}};
  try {
    handle.thread = std::thread(executor_thread, ports,
                                make_notify_ui(std::move(status_sender), std::move(wake_ui)),
                                std::move(job_receiver), std::move(profile_dir));
  } catch (const std::system_error&) {
    // The thread's arguments, and with them the far ends of both channels, are gone.
  }
  return handle;
}

}  // namespace pm
