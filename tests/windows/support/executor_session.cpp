/*
 * Runs a real executor thread against a status window and a temporary profile folder, and collects
 * what each run reports. A job is built from a live window, begin_run() notes how many messages
 * and journal lines exist and sends it, and finish_run() returns what was added up to the final
 * message. The stop flags belong to the whole process, so sessions share them and must not
 * overlap.
 */
#include "windows/win32.h"

#include "windows/support/executor_session.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/wide.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"
#include "windows/execute/win32_desktop.h"
#include "windows/execute/win32_executor.h"

namespace pm::win::test {

namespace {

// Matched as a suffix, leading spaces included, so it must stay equal to the end of the executor's
// progress text.
constexpr std::string_view PROGRESS_END = "     Esc to stop";

// The process id and a counter make the name, as in pellmoran-executor-4120-0. An earlier process
// may have had the same id, so leftovers are removed first. Errors are ignored here; start()
// checks that the folder exists.
std::filesystem::path fresh_folder() {
  static std::atomic<unsigned> made{0};
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error) /
                                 ("pellmoran-executor-" + std::to_string(GetCurrentProcessId()) +
                                  "-" + std::to_string(made.fetch_add(1)));
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  return folder;
}

std::string utf8_path(const std::filesystem::path& path) {
  return string_from_wide(std::wstring_view(path.native()));
}

}  // namespace

// An urgent message counts as final even when it ends like progress.
bool is_progress(const StatusMessage& message) {
  return !message.urgent && message.text.ends_with(PROGRESS_END);
}

std::expected<std::unique_ptr<ExecutorSession>, std::string> ExecutorSession::start(
    Spawner& router, Spawner& observer) {
  std::unique_ptr<ExecutorSession> session(new ExecutorSession());
  if (session->status_.hwnd() == nullptr) return std::unexpected("no status window");
  const std::filesystem::path folder = fresh_folder();
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return std::unexpected("cannot make the profile folder " + utf8_path(folder));
  // Set only once the folder exists; while it is empty the destructor removes nothing.
  session->profile_dir_ = utf8_path(folder);

  // An earlier session may have left these flags set, so they are put in a known state before the
  // thread starts and can read them.
  StopFlags& flags = process_stop_flags();
  flags.command_running.clear();
  flags.stop_requested.clear();
  flags.paused.clear();
  flags.stop_controls_active.set();

  session->handle_ =
      start_executor(session->status_.hwnd(), session->profile_dir_, router, observer);
  if (!session->handle_.thread.joinable()) return std::unexpected("no executor thread");
  session->status_.attach(std::move(session->handle_.statuses));
  return session;
}

ExecutorSession::~ExecutorSession() {
  // The thread is joined before the folder goes, so the executor is not still using the profile
  // while it is deleted.
  shutdown();
  if (!profile_dir_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(to_wide(profile_dir_)), error);
  }
}

bool ExecutorSession::send(Job job) { return handle_.jobs.send(std::move(job)); }

std::expected<RunJob, std::string> ExecutorSession::job(const SharedRulebook& book, HWND window,
                                                        std::size_t rule_index, TriggerKind trigger,
                                                        std::optional<std::string> text) const {
  // The book's own exclusions apply, so a window it excludes gives an error here and no job.
  auto target = capture_target(win32_desktop(), reinterpret_cast<std::uintptr_t>(window),
                               book->compiled.exclusions);
  if (!target) return std::unexpected("the window is no target: " + std::string(target.error()));
  return RunJob{std::move(*target), std::move(text), monotonic_clock().now(), book,
                rule_index,         trigger};
}

std::expected<PendingRun, std::string> ExecutorSession::begin_run(RunJob job) {
  // Counted before the job is sent, so whatever comes later belongs to this run. The dispatch time
  // is copied now because the job is moved away below.
  PendingRun pending{
      .first_message = status_.messages().size(),
      .journal_lines = journal_lines().size(),
      .filetime_before = monotonic_clock().system_time(),
      .dispatched_at = job.dispatched_at,
  };
  // Set before sending, so the executor cannot take the job while the flag is still clear; taken
  // back if the send fails.
  process_stop_flags().command_running.set();
  if (!send(std::move(job))) {
    process_stop_flags().command_running.clear();
    return std::unexpected("the executor took no job");
  }
  return pending;
}

std::expected<RunEnd, std::string> ExecutorSession::finish_run(const PendingRun& pending,
                                                               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each pass waits for at least one message more than it has seen. With 3 earlier messages it
  // waits for a 4th; if 5 are there by then and the new ones are all progress, it waits for a 6th.
  // The limit covers the whole run, not each wait.
  for (std::size_t seen = pending.first_message;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !status_.wait_for_messages(seen + 1, left))
      return std::unexpected("the run sent no final message in time");
    const std::vector<StatusMessage> all = status_.messages();
    seen = all.size();
    for (std::size_t i = pending.first_message; i < all.size(); ++i) {
      // The first message that is not progress ends the run.
      if (is_progress(all[i])) continue;
      // With first_message 3 and the final message at index 5, messages 3, 4 and 5 are copied. The
      // initializers run in order, so the running flag is read before the closing times.
      RunEnd end{
          .messages = {all.begin() + static_cast<std::ptrdiff_t>(pending.first_message),
                       all.begin() + static_cast<std::ptrdiff_t>(i) + 1},
          .running_after_final = process_stop_flags().command_running.is_set(),
          .filetime_before = pending.filetime_before,
          .filetime_after = monotonic_clock().system_time(),
          .dispatched_at = pending.dispatched_at,
          .ended_at = monotonic_clock().now(),
          .journal = {},
      };
      // Read after the final message, so lines written later are not in the result.
      std::vector<std::string> lines = journal_lines();
      if (lines.size() > pending.journal_lines)
        end.journal.assign(lines.begin() + static_cast<std::ptrdiff_t>(pending.journal_lines),
                           lines.end());
      return end;
    }
  }
}

// A file that does not exist yet gives no lines, the same as an empty one.
std::vector<std::string> ExecutorSession::journal_lines() const {
  std::ifstream file(std::filesystem::path(to_wide(profile_dir_)) / L"history.jsonl",
                     std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Calling it again is harmless: once the thread is joined it returns true at once. False means the
// shutdown job could not be sent, though the thread has still been joined.
bool ExecutorSession::shutdown() {
  if (!handle_.thread.joinable()) return true;
  const bool told = send(ShutdownJob{});
  // Dropping the sending end ends the thread too, had the Shutdown not gone through.
  handle_.jobs.reset();
  handle_.thread.join();
  return told;
}

}  // namespace pm::win::test
