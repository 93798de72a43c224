#pragma once
// The executor as the desktop program starts it, driven the way the UI drives it: a status
// window as its palette, a fresh profile folder for the journal, the process's stop flags with
// the stop controls taken as active, jobs sent after command_running is set, and each run
// awaited through its final status message.
//
//   Win32Spawner workers(pellmoran_program(), L"--worker");
//   auto session = ExecutorSession::start(workers, workers);
//   ASSERT_TRUE(session) << session.error();
//   ASSERT_TRUE((*session)->reload(book));
//   auto job = (*session)->job(book, window, rule_index, TriggerKind::Shortcut);
//   auto end = (*session)->run(std::move(*job));    // messages, times, journal lines added
//
// Dropping the session sends Shutdown, joins the thread and removes the profile folder.
#include "windows/win32.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "execute/executor.h"
#include "execute/job.h"
#include "execute/status_message.h"
#include "windows/support/status_window.h"
#include "worker/spawner.h"

namespace pm {

// How a test shows a status message.
inline void PrintTo(const StatusMessage& m, std::ostream* out) {
  *out << '"' << m.text << '"' << (m.urgent ? " urgent" : "");
}

}  // namespace pm

namespace pm::win::test {

// Long enough for a run whose every deadline runs out, and for a worker's first start.
inline constexpr std::chrono::milliseconds RUN_LIMIT{20000};

// A text the run shows before each step rather than at its end.
[[nodiscard]] bool is_progress(const StatusMessage& message);

// A run that was sent and has not been awaited yet.
struct PendingRun {
  std::size_t first_message = 0;
  std::size_t journal_lines = 0;
  std::uint64_t filetime_before = 0;
  Clock::TimePoint dispatched_at;
};

// What one run did, as the UI and the journal saw it.
struct RunEnd {
  // The run's messages in order, its final message last.
  std::vector<StatusMessage> messages;
  // command_running as it was once the final message had arrived.
  bool running_after_final = false;
  // The wall clock (a FILETIME) before the job was sent and after its final message.
  std::uint64_t filetime_before = 0;
  std::uint64_t filetime_after = 0;
  Clock::TimePoint dispatched_at;
  Clock::TimePoint ended_at;
  // The journal lines the run added, without their line feeds.
  std::vector<std::string> journal;
};

class ExecutorSession {
 public:
  // Resets the process's stop flags (no command, stop or pause; stop controls active) and starts
  // the executor over the two spawners, which must outlive the session.
  [[nodiscard]] static std::expected<std::unique_ptr<ExecutorSession>, std::string> start(
      Spawner& router, Spawner& observer);

  ExecutorSession(const ExecutorSession&) = delete;
  ExecutorSession& operator=(const ExecutorSession&) = delete;
  ~ExecutorSession();

  [[nodiscard]] const std::string& profile_dir() const noexcept { return profile_dir_; }
  [[nodiscard]] StatusWindow& status() noexcept { return status_; }

  [[nodiscard]] bool send(Job job);
  [[nodiscard]] bool reload(const SharedRulebook& book) { return send(ReloadJob{book}); }

  // The Run job the UI would send for `window` now: the window captured under the rulebook's
  // exclusions, dispatched at this moment.
  [[nodiscard]] std::expected<RunJob, std::string> job(
      const SharedRulebook& book, HWND window, std::size_t rule_index, TriggerKind trigger,
      std::optional<std::string> text = std::nullopt) const;

  // Sets command_running and sends the job.
  [[nodiscard]] std::expected<PendingRun, std::string> begin_run(RunJob job);
  // Waits for the run's final message.
  [[nodiscard]] std::expected<RunEnd, std::string> finish_run(
      const PendingRun& pending, std::chrono::milliseconds limit = RUN_LIMIT);
  [[nodiscard]] std::expected<RunEnd, std::string> run(RunJob job) {
    auto pending = begin_run(std::move(job));
    if (!pending) return std::unexpected(pending.error());
    return finish_run(*pending);
  }

  // Every line of the journal, without line feeds.
  [[nodiscard]] std::vector<std::string> journal_lines() const;

  // Sends Shutdown and joins the executor thread; false when the thread could not be told.
  bool shutdown();

 private:
  ExecutorSession() = default;

  std::string profile_dir_;
  StatusWindow status_;
  ExecutorHandle handle_;
};

}  // namespace pm::win::test
