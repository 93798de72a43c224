#include "windows/win32.h"

#include "windows/app/desktop_program.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <expected>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/unique_resource.h"
#include "base/wide.h"
#include "execute/stop/stop_flags.h"
#include "shell/command_line.h"
#include "shell/messages.h"
#include "shell/palette/palette_toggle.h"
#include "shell/profile.h"
#include "shell/reload/shortcut_registration.h"
#include "shell/startup.h"
#include "shell/tray/tray_update.h"
#include "windows/app/folder_tree.h"
#include "windows/app/running_instance.h"
#include "windows/execute/stop_controls.h"
#include "windows/execute/win32_desktop.h"
#include "windows/execute/win32_executor.h"
#include "windows/system_libraries.h"
#include "windows/ui/message_loop.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/reload.h"
#include "windows/ui/status_window.h"
#include "windows/ui/tray.h"
#include "windows/ui/ui_session.h"
#include "windows/ui/win32_shell.h"
#include "windows/ui/window_setup.h"
#include "windows/uia/uia_automation.h"
#include "windows/unique_handle.h"
#include "worker/stream.h"
#include "worker/worker_loop.h"

namespace pm::win {
namespace {

// The Local prefix scopes the name to the logon session, so two signed-in users can each run an
// instance.
inline constexpr wchar_t INSTANCE_MUTEX[] = L"Local\\Pellmoran.Desktop.v1";
inline constexpr std::size_t EDIT_LIMIT = 160;
// Out of 255, so about 98 percent opaque.
inline constexpr BYTE STATUS_ALPHA = 250;
inline constexpr wchar_t CUE_BANNER[] = L"Type a command\u2026";

inline constexpr DWORD PALETTE_EX_STYLE = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
inline constexpr DWORD PALETTE_STYLE = WS_POPUP | WS_CLIPCHILDREN;
inline constexpr DWORD EDIT_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
// Owner-drawn rows normally carry no text; LBS_HASSTRINGS makes the list box keep the strings as
// well.
inline constexpr DWORD LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP |
                                    LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED |
                                    LBS_NOTIFY;
// WS_EX_NOACTIVATE keeps the focus where the user is working, and WS_EX_TRANSPARENT with
// WS_EX_LAYERED lets mouse clicks through to the window below.
inline constexpr DWORD STATUS_EX_STYLE =
    WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;

// The array CommandLineToArgvW allocates, one block for the pointers and the texts.
struct ArgumentArrayTraits {
  using Value = LPWSTR*;
  static LPWSTR* invalid() noexcept { return nullptr; }
  static void close(LPWSTR* a) noexcept { LocalFree(a); }
};

[[nodiscard]] std::vector<std::string> command_line_arguments() {
  int count = 0;
  const UniqueResource<ArgumentArrayTraits> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!wide) return {};
  const std::vector<const wchar_t*> pointers(wide.get(), wide.get() + count);
  return arguments_from_wide(pointers);
}

// The running instance was not given the user's input, so Windows would refuse it the
// foreground: this start, which was, lends it its right before asking it to open the palette.
// A window of the palette's class that another program made gets neither.
void hand_over_to_running_instance() {
  HWND palette = find_own_window(PALETTE_CLASS, process_image(GetCurrentProcess()));
  if (palette == nullptr) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(palette, &pid);
  if (pid != 0) AllowSetForegroundWindow(pid);
  PostMessageW(palette, WM_SHOW_PALETTE, 0, 0);
}

[[nodiscard]] int start_up_failed(std::string_view text) {
  (void)show_message(text, MB_ICONERROR);
  return EXIT_STATUS_STARTUP_FAILED;
}

// Without LOCALAPPDATA, `local` stays empty and profile_folder decides what that means; its error
// is passed on as it is.
[[nodiscard]] std::expected<std::string, std::string> ready_profile_folder() {
  std::optional<std::string> local;
  if (const auto units = win32_desktop().environment("LOCALAPPDATA")) {
    local = string_from_wide(*units);
  }
  auto folder = profile_folder(local);
  if (!folder) return folder;
  if (auto made = create_folder_tree(*folder); !made) return std::unexpected(made.error());
  return folder;
}

// The four windows, all created before any is checked.
[[nodiscard]] bool create_windows(UiSession& ui) {
  ui.palette.reset(
      create_window(PALETTE_CLASS, "Pellmoran", PALETTE_EX_STYLE, PALETTE_STYLE, nullptr, 0));
  ui.edit_box = create_window(L"EDIT", "", 0, EDIT_STYLE, ui.palette.get(), PALETTE_EDIT_ID);
  ui.list_box =
      create_window(L"LISTBOX", "Commands", 0, LIST_STYLE, ui.palette.get(), PALETTE_LIST_ID);
  ui.status_window.reset(
      create_window(STATUS_CLASS, "Pellmoran status", STATUS_EX_STYLE, WS_POPUP, nullptr, 0));
  return ui.palette && ui.edit_box != nullptr && ui.list_box != nullptr && ui.status_window;
}

void set_up_windows(UiSession& ui) {
  set_view_icon(ui.icon);
  SetLayeredWindowAttributes(ui.status_window.get(), 0, STATUS_ALPHA, LWA_ALPHA);
  SendMessageW(ui.edit_box, EM_LIMITTEXT, EDIT_LIMIT, 0);
  SendMessageW(ui.edit_box, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(CUE_BANNER));
}

void shut_down(UiSession& ui, ShellPort& shell, std::uint32_t stop_thread,
               ExecutorHandle& executor) {
  // A command still running stops at its next check, so the executor reaches Shutdown.
  ui.flags->paused.set();
  ui.flags->stop_requested.set();
  for (const std::int32_t id : ui.state.hotkey_ids) shell.unregister_hotkey(id);
  ui.state.hotkey_ids.clear();
  if (const auto unregister = session_library().unregister_notification)
    unregister(ui.palette.get());
  set_tray_icon(ui, NIM_DELETE, u"");
  end_stop_controls(stop_thread);
  (void)ui.jobs.send(ShutdownJob{});
  // Joined before the windows it posts to are destroyed; the thread's end is not ours to judge.
  if (executor.thread.joinable()) executor.thread.join();
  ui.close_windows();
}

[[nodiscard]] int run_desktop(const std::vector<std::string>& arguments) {
  // Made first, so closed last: a second start only signals this one until the session is gone.
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX));
  if (!mutex.valid()) return start_up_failed(CANNOT_INITIALIZE_SESSION);
  // Opening an existing mutex also succeeds with a valid handle; only the last error tells the two
  // apart, so it is read before other system calls can change it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    hand_over_to_running_instance();
    return EXIT_STATUS_OK;
  }

  UiSession ui;
  ui.desktop = &win32_desktop();
  ui.flags = &process_stop_flags();
  ui.clock = &monotonic_clock();
  Win32Shell shell(ui);

  auto folder = ready_profile_folder();
  if (!folder) return start_up_failed(folder.error());
  // Before the rulebook is loaded, so that a first run has a file to load.
  if (auto written = write_first_run_rulebook(shell, *folder); !written) {
    return start_up_failed(written.error());
  }
  auto rulebook = rulebook_at_start(shell, *folder);
  if (!rulebook) return start_up_failed(rulebook.error());

  ui.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(APP_ICON_ID));
  if (register_window_class(PALETTE_CLASS, palette_proc, ui.icon) == 0 ||
      register_window_class(STATUS_CLASS, status_proc, ui.icon) == 0) {
    return start_up_failed(UNABLE_TO_CREATE_DESKTOP_CONTROLS);
  }
  if (!create_windows(ui)) return start_up_failed(CANNOT_CREATE_APPLICATION_WINDOWS);
  set_up_windows(ui);

  // The last step that can refuse the start.
  const auto stop_thread = start_stop_controls();
  if (!stop_thread) return start_up_failed(stop_thread.error());

  ExecutorHandle executor = start_executor(ui.palette.get(), *folder);
  ui.jobs = std::move(executor.jobs);
  ui.statuses = std::move(executor.statuses);

  ui.taskbar_created = taskbar_created_message();
  ui.state.profile_dir = *folder;
  ui.state.rulebook = *rulebook;

  (void)register_shortcuts(ui.state, shell, (*rulebook)->compiled, RegistrationMode::Lenient);
  update_tray(ui.state, shell, *ui.flags, true);
  (void)ui.jobs.send(ReloadJob{*rulebook});
  reload_rulebook(ui, false);
  if (const auto notify = session_library().register_notification) {
    notify(ui.palette.get(), NOTIFY_FOR_THIS_SESSION);
  }
  SetTimer(ui.palette.get(), TIMER_RELOAD, TIMER_RELOAD_MS, nullptr);
  SetTimer(ui.palette.get(), TIMER_PRUNE, TIMER_PRUNE_MS, nullptr);

  if (has_tray_switch(arguments)) {
    if (!ui.state.notice.empty()) show_status(ui, ui.state.notice, true);
  } else {
    toggle_palette(ui.state, shell, *ui.desktop, *ui.flags);
  }

  pump_messages(ui, shell);
  shut_down(ui, shell, *stop_thread, executor);
  return EXIT_STATUS_OK;
}

}  // namespace

// Frames are bytes: text mode would turn each 0x0A written into 0D 0A and stop reading at 0x1A.
int serve_worker(Automation& automation) {
  if (_setmode(_fileno(stdin), _O_BINARY) == -1 || _setmode(_fileno(stdout), _O_BINARY) == -1)
    return 2;
  FileInput in(stdin);
  FileOutput out(stdout);
  const WorkerEnd end = run_worker(in, out, observe_through(automation));
  // Any end other than the end of input counts as a protocol failure.
  return end == WorkerEnd::EndOfInput ? 0 : 1;
}

int run_uia_worker() {
  UiaAutomation automation;
  return serve_worker(automation);
}

// The role is settled before anything else, so a worker never touches the instance mutex or hands
// over to the running desktop.
int run_program(WorkerBody worker) {
  const std::vector<std::string> arguments = command_line_arguments();
  if (has_worker_switch(arguments)) return worker();
  return run_desktop(arguments);
}

}  // namespace pm::win
