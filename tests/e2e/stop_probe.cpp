// A Windows program for the stop-controls test: it starts the real stop-controls thread, takes
// commands from files, and reports the stop flags, so that the harness can press keys and move
// the mouse with xdotool and see what the hooks made of them.
//
//   e2e_stop_probe DIR
//
// Before the stop controls it installs hooks of its own, which the system calls after the stop
// controls' hooks (the newest hook comes first) and only because those pass every event on.
// They count what they see, so that the harness knows when an event has been through the stop
// controls' hooks. DIR/ready gets the stop-controls thread id (or "failed"); then each command
// file DIR/cmd-N (N = 1, 2, ...) is answered in DIR/out-N:
//   state         the flags and the counts
//   begin         begin_command, then the state
//   end           the end of a run: command_running cleared
//   resume        Resume while no command runs: paused and the last Esc press cleared
//   inject-esc    an Esc press and release through SendInput, awaited through the counting hook
//   inject-move   a mouse move of 200 pixels through SendInput, awaited the same way
//   quit          WM_QUIT to the stop-controls thread; waits until the controls are inactive
#include "windows/win32.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "execute/run/begin_command.h"
#include "execute/stop/stop_flags.h"
#include "probe_files.h"
#include "windows/execute/stop_controls.h"
#include "windows/execute/win32_desktop.h"
#include "windows/unique_handle.h"

namespace {

using namespace std::chrono_literals;

// What the counting hooks have seen, split into physical and injected events.
std::atomic<int> esc_down_physical{0};
std::atomic<int> esc_up_physical{0};
std::atomic<int> esc_down_injected{0};
std::atomic<int> esc_up_injected{0};
std::atomic<int> moves_physical{0};
std::atomic<int> moves_injected{0};
std::atomic<long> last_move_x{0};
std::atomic<long> last_move_y{0};

LRESULT CALLBACK count_keys(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    if (k->vkCode == VK_ESCAPE) {
      const bool injected = (k->flags & LLKHF_INJECTED) != 0;
      const bool up = wp == WM_KEYUP || wp == WM_SYSKEYUP;
      (injected ? (up ? esc_up_injected : esc_down_injected)
                : (up ? esc_up_physical : esc_down_physical))
          .fetch_add(1);
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK count_moves(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == WM_MOUSEMOVE) {
    const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
    last_move_x = m->pt.x;
    last_move_y = m->pt.y;
    ((m->flags & LLMHF_INJECTED) != 0 ? moves_injected : moves_physical).fetch_add(1);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// The counting hooks on a thread of their own; true once both are installed.
bool start_counting_hooks() {
  std::atomic<int> installed{-1};
  std::thread([&installed] {
    pm::win::UniqueHook keys(
        SetWindowsHookExW(WH_KEYBOARD_LL, count_keys, GetModuleHandleW(nullptr), 0));
    pm::win::UniqueHook moves(
        SetWindowsHookExW(WH_MOUSE_LL, count_moves, GetModuleHandleW(nullptr), 0));
    const bool ok = keys && moves;
    installed = ok ? 1 : 0;
    if (!ok) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }).detach();
  while (installed.load() < 0) std::this_thread::sleep_for(1ms);
  return installed.load() == 1;
}

template <class F>
bool wait_until(F&& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::string state(const std::string& result) {
  const pm::StopFlags& f = pm::process_stop_flags();
  auto line = [](const char* key, long long value) {
    return std::string(key) + "=" + std::to_string(value) + "\n";
  };
  return "result=" + result + "\n" + line("running", f.command_running.is_set()) +
         line("paused", f.paused.is_set()) + line("stop", f.stop_requested.is_set()) +
         line("active", f.stop_controls_active.is_set()) + line("esc_down", f.esc_down.is_set()) +
         line("start_x", f.start_cursor_x.load()) + line("start_y", f.start_cursor_y.load()) +
         line("esc_down_physical", esc_down_physical) + line("esc_up_physical", esc_up_physical) +
         line("esc_down_injected", esc_down_injected) + line("esc_up_injected", esc_up_injected) +
         line("moves_physical", moves_physical) + line("moves_injected", moves_injected) +
         line("last_move_x", last_move_x) + line("last_move_y", last_move_y);
}

void send_key(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

std::string run(const std::string& command, std::uint32_t thread_id) {
  pm::StopFlags& flags = pm::process_stop_flags();
  if (command == "state") return state("ok");
  if (command == "begin") {
    auto begun = pm::begin_command(flags, pm::win::win32_desktop());
    return state(begun ? "begun" : std::string(begun.error()));
  }
  if (command == "end") {
    flags.command_running.clear();
    return state("ok");
  }
  if (command == "resume") {
    if (flags.command_running.is_set()) return state("running");
    flags.paused.clear();
    flags.last_esc_tick.exchange(0);
    return state("ok");
  }
  if (command == "inject-esc") {
    const int downs = esc_down_injected.load();
    const int ups = esc_up_injected.load();
    send_key(VK_ESCAPE, false);
    send_key(VK_ESCAPE, true);
    const bool seen = wait_until(
        [&] { return esc_down_injected.load() > downs && esc_up_injected.load() > ups; });
    return state(seen ? "ok" : "not seen");
  }
  if (command == "inject-move") {
    const int moves = moves_injected.load();
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 200;
    input.mi.dy = 0;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
    const bool seen = wait_until([&] { return moves_injected.load() > moves; });
    return state(seen ? "ok" : "not seen");
  }
  if (command == "quit") {
    if (!pm::win::end_stop_controls(thread_id)) return state("not posted");
    const bool ended = wait_until([&] { return !flags.stop_controls_active.is_set(); });
    return state(ended ? "ok" : "still active");
  }
  return state("unknown command");
}

using pm::e2e::read_file;
using pm::e2e::write_file;

LRESULT CALLBACK probe_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring dir = std::wstring(argv[1]) + L"\\";
  if (!start_counting_hooks()) {
    write_file(dir + L"ready", "failed");
    return 1;
  }
  auto thread_id = pm::win::start_stop_controls();
  if (!thread_id) {
    write_file(dir + L"ready", "failed");
    return 1;
  }
  // A window of its own, so that the desktop has something to take the keyboard focus.
  WNDCLASSW wc{};
  wc.lpfnWndProc = probe_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Pellmoran.StopProbe.1";
  RegisterClassW(&wc);
  CreateWindowExW(0, wc.lpszClassName, L"Pellmoran stop probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  200, 150, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
  write_file(dir + L"ready", std::to_string(*thread_id));

  for (int n = 1;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const std::wstring index = std::to_wstring(n);
    std::string command;
    if (!read_file(dir + L"cmd-" + index, command)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      continue;
    }
    if (command == "exit") return 0;
    write_file(dir + L"out-" + index, run(command, *thread_id));
    ++n;
  }
}
