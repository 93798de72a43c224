/*
 * Turns the command id that the Options menu returned into its effect, working through the shell
 * port and the shared stop flags. Pausing, refusals and capture tests all meet in those flags:
 * `command_running` blocks a reload, a resume and a second capture, while `paused` and
 * `stop_requested` are raised together when the user pauses or the executor cannot take a job. The
 * capture tests check first, ask second and claim the executor last. Their jobs are only sent from
 * here, so failures show up as a status message.
 */
#include "shell/options/options_commands.h"

#include <string>
#include <utility>

#include "audit/history.h"
#include "execute/job.h"
#include "execute/run/begin_command.h"
#include "shell/dispatch/dispatch_checks.h"
#include "shell/options/options_menu.h"
#include "shell/palette/palette_toggle.h"
#include "shell/profile.h"
#include "shell/reload/reload_approval.h"
#include "shell/reload/rulebook_reload.h"
#include "shell/tray/tray_update.h"

namespace pm {
namespace {

void open_in_notepad(ShellPort& shell, const std::string& path) {
  if (!shell.open_in_notepad(path)) shell.show_status(NOTEPAD_FAILED, true);
}

// Without the executor nothing can run, so commands stay paused until a restart, as after a
// dispatch that could not be sent.
void executor_gone(const OptionsPorts& ports) {
  ports.flags.paused.set();
  ports.flags.stop_requested.set();
  ports.shell.show_status(DISPATCH_EXECUTOR_UNAVAILABLE, true);
}

void toggle_pause(UiState& ui, const OptionsPorts& ports) {
  const PauseToggle toggle =
      pause_or_resume(ports.flags.paused.is_set(), ports.flags.command_running.is_set());
  if (toggle.paused) {
    ports.flags.paused.set();
  } else {
    ports.flags.paused.clear();
  }
  // Both flags are raised here only when pausing from the unpaused state. A refused resume leaves
  // `request_stop` false, so the running command gets no second stop request.
  if (toggle.request_stop) ports.flags.stop_requested.set();
  if (toggle.reset_esc_tick) ports.flags.last_esc_tick.exchange(0);
  // The tray is updated after the flags, since it is handed them and would otherwise work from the
  // old state.
  update_tray(ui, ports.shell, ports.flags, false);
  ports.shell.show_status(toggle.status, false);
}

void clear_history(const OptionsPorts& ports) {
  if (ports.shell.show_message(CLEAR_HISTORY_QUESTION, CLEAR_HISTORY_FLAGS) != ANSWER_YES) return;
  // Sent without a claim through `begin_command`, so a running command does not hold this job
  // back.
  if (!ports.shell.send_job(CleanHistoryJob{0})) executor_gone(ports);
}

// The claim on the executor, the status that says the test has begun, and the job; a job that
// cannot be sent gives the claim up again.
void start_capture_test(const OptionsPorts& ports, std::string_view started, Job job) {
  // The claim comes before the status and the job, so a refusal shows only its own reason and
  // sends nothing.
  if (auto begun = begin_command(ports.flags, ports.desktop); !begun) {
    ports.shell.show_status(begun.error(), true);
    return;
  }
  ports.shell.show_status(started, false);
  if (!ports.shell.send_job(std::move(job))) {
    // Left set, the flag would go on refusing reloads, capture tests and Resume although no job is
    // running.
    ports.flags.command_running.clear();
    executor_gone(ports);
  }
}

void test_monitor_capture(const UiState& ui, const OptionsPorts& ports, Point cursor) {
  const Rulebook& book = ui.rulebook->compiled;
  // One excluded app or title is enough to refuse. The check precedes the question, so nobody
  // confirms a capture that cannot start.
  if (!book.exclusions->apps.empty() || !book.exclusions->titles.empty()) {
    ports.shell.show_status(CAPTURE_EXCLUDED, true);
    return;
  }
  const MonitorHandle monitor = ports.shell.monitor_at(cursor);
  // An early, silent way out that spares the user the question. It claims nothing: the claim
  // follows the answer, because the box may stay open for some time.
  if (ports.flags.command_running.is_set()) return;
  if (ports.shell.show_message(monitor_capture_question(book.capture_fps), CAPTURE_TEST_FLAGS) !=
      ANSWER_OK) {
    return;
  }
  start_capture_test(ports, MONITOR_TEST_STARTED, CaptureDisplayJob{monitor, book.capture_fps});
}

void test_window_capture(const UiState& ui, const OptionsPorts& ports,
                         const std::optional<TargetWindow>& target) {
  if (!target) return;
  // Copied once, so the question and the job carry the same rate.
  const std::uint32_t fps = ui.rulebook->compiled.capture_fps;
  if (ports.flags.command_running.is_set()) return;
  // A window that has closed or changed since the palette opened is not captured, silently.
  if (!confirm_target(ports.desktop, *target, false, false)) return;
  if (ports.shell.show_message(window_capture_question(fps), CAPTURE_TEST_FLAGS) != ANSWER_OK) {
    return;
  }
  start_capture_test(ports, WINDOW_TEST_STARTED, CaptureWindowJob{*target, fps});
}

}  // namespace

void run_options_command(UiState& ui, const OptionsPorts& ports, std::uint32_t command,
                         const MenuOpening& opening) {
  ShellPort& shell = ports.shell;
  switch (command) {
    case CMD_OPEN_PALETTE:
      toggle_palette(ui, shell, ports.desktop, ports.flags);
      break;
    case CMD_PAUSE_RESUME:
      toggle_pause(ui, ports);
      break;
    case CMD_EDIT_RULES:
      open_in_notepad(shell, profile_path(ui.profile_dir, RULES_FILE));
      break;
    case CMD_RELOAD_RULEBOOK:
      if (ports.flags.command_running.is_set()) {
        shell.show_status(WAIT_FOR_COMMAND, true);
      } else {
        reload_rulebook(ui, shell, ports.flags, true);
      }
      break;
    case CMD_VIEW_LAST_ERROR:
      // The menu lists this item only when there is an error, but the id can arrive without one,
      // and the dereference needs a value.
      if (ui.last_error) (void)shell.show_message(*ui.last_error, MENU_WARNING_FLAGS);
      break;
    case CMD_OPEN_HISTORY: {
      const std::string history = history_path(ui.profile_dir);
      // Looked up first because Notepad, given a missing file, offers to create it.
      if (shell.file_stat(history)) {
        open_in_notepad(shell, history);
      } else {
        shell.show_status(NO_HISTORY_YET, false);
      }
      break;
    }
    case CMD_CLEAR_HISTORY:
      clear_history(ports);
      break;
    case CMD_TEST_MONITOR_CAPTURE:
      test_monitor_capture(ui, ports, opening.cursor);
      break;
    case CMD_ABOUT: {
      const Rulebook& book = ui.rulebook->compiled;
      (void)shell.show_message(about_text(palette_shortcut_label(ui), book.rules.size(),
                                          book.retention_days, ui.profile_dir),
                               ABOUT_FLAGS);
      break;
    }
    case CMD_EXIT:
      // Only raises the flag in the UI state; nothing is shut down here.
      ui.exit = true;
      break;
    case CMD_TEST_WINDOW_CAPTURE:
      test_window_capture(ui, ports, opening.target);
      break;
    default:
      break;
  }
}

}  // namespace pm
