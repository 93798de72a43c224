#include "windows/win32.h"

#include "windows/execute/stop_controls.h"

#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "execute/stop/stop_flags.h"
#include "execute/stop/stop_hooks.h"
#include "windows/unique_handle.h"

namespace pm::win {

namespace {

std::uint64_t read_tick() noexcept { return GetTickCount64(); }

// Both procedures are called for every key and mouse event of the desktop: they only hand the
// event to the decision and always pass it on, so that the target also receives the Esc key.
LRESULT CALLBACK escape_hook(int code, WPARAM message, LPARAM data) noexcept {
  if (code >= 0) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    on_key(process_stop_flags(),
           KeyHookEvent{code, static_cast<std::uint32_t>(message), key->vkCode, key->flags},
           read_tick);
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK mouse_guard_hook(int code, WPARAM message, LPARAM data) noexcept {
  if (code >= 0) {
    const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    on_mouse(process_stop_flags(), MouseEvent{code,
                                              static_cast<std::uint32_t>(message),
                                              {static_cast<std::int32_t>(mouse->pt.x),
                                               static_cast<std::int32_t>(mouse->pt.y)},
                                              static_cast<std::uint32_t>(mouse->flags)});
  }
  return CallNextHookEx(nullptr, code, message, data);
}

// The sending end of the one-shot channel: a thread that ends without sending tells the
// starter so by dropping it.
class ThreadIdSender {
 public:
  explicit ThreadIdSender(std::promise<std::optional<std::uint32_t>> promise) noexcept
      : promise_(std::move(promise)) {}
  ThreadIdSender(ThreadIdSender&& other) noexcept
      : promise_(std::move(other.promise_)), open_(std::exchange(other.open_, false)) {}
  ThreadIdSender(const ThreadIdSender&) = delete;
  ThreadIdSender& operator=(const ThreadIdSender&) = delete;
  ThreadIdSender& operator=(ThreadIdSender&&) = delete;
  ~ThreadIdSender() { drop(); }

  void send(std::uint32_t id) {
    if (open_) promise_.set_value(id);
    open_ = false;
  }
  void drop() {
    if (open_) promise_.set_value(std::nullopt);
    open_ = false;
  }

 private:
  std::promise<std::optional<std::uint32_t>> promise_;
  bool open_ = true;
};

void stop_controls_thread(ThreadIdSender sender) {
  StopFlags& flags = process_stop_flags();
  HINSTANCE module = GetModuleHandleW(nullptr);
  UniqueHook keyboard(SetWindowsHookExW(WH_KEYBOARD_LL, escape_hook, module, 0));
  UniqueHook mouse(SetWindowsHookExW(WH_MOUSE_LL, mouse_guard_hook, module, 0));
  if (keyboard && mouse) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    flags.stop_controls_active.set();
    sender.send(GetCurrentThreadId());
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  flags.stop_controls_active.clear();
  flags.paused.set();
  flags.stop_requested.set();
  keyboard.reset();
  mouse.reset();
  sender.drop();
}

}  // namespace

std::expected<std::uint32_t, std::string_view> start_stop_controls() {
  std::promise<std::optional<std::uint32_t>> promise;
  std::future<std::optional<std::uint32_t>> received = promise.get_future();
  try {
    std::thread(stop_controls_thread, ThreadIdSender(std::move(promise))).detach();
  } catch (const std::system_error&) {
    // No thread, so no hooks: the same as hooks that could not be installed.
    return std::unexpected(STOP_CONTROLS_NOT_INSTALLED);
  }
  const std::optional<std::uint32_t> id = received.get();
  if (!id) return std::unexpected(STOP_CONTROLS_NOT_INSTALLED);
  return *id;
}

bool end_stop_controls(std::uint32_t thread_id) noexcept {
  return PostThreadMessageW(thread_id, WM_QUIT, 0, 0) != 0;
}

}  // namespace pm::win
