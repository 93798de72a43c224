#pragma once
// The window system as the executor and the UI see it when they aim at another program's window:
// facts about windows, processes, the session and the cursor, and the two asynchronous placement
// calls. Each member is one system call (or a fixed sequence of them) returning plain data; every
// decision about what the data means is made by the portable code that calls it. An implementation
// holds no state of its own, so the UI thread and the executor thread use one at the same time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "execute/run/key_event.h"

namespace pm {

// A window handle's value; 0 is no window.
using WindowHandle = std::uint64_t;

// Edges in screen coordinates (or, for a normal position, in the coordinates the placement uses).
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The thread that created a window and its process; both 0 when the window is gone.
struct WindowThread {
  std::uint32_t thread_id = 0;
  std::uint32_t pid = 0;
};

// What GetGUIThreadInfo reports of a GUI thread.
struct GuiThreadFacts {
  std::uint32_t flags = 0;
  WindowHandle focus = 0;  // hwndFocus; 0 when the thread has no focused window
};

// What a call that fills a zeroed UTF-16 buffer reported: its return value, and the buffer's
// first units (at most its capacity; whatever follows them is NUL).
struct WideBuffer {
  int result = 0;
  std::u16string units;
};

// The text a filled buffer holds: up to its first NUL, or all of it when there is none; unpaired
// surrogates become U+FFFD.
[[nodiscard]] std::string text_of_buffer(std::u16string_view units);

// What a process's token, image name and times say, read through one limited-query handle.
struct ProcessFacts {
  // TokenIsElevated as the token reports it. When it is not 0 nothing more is read.
  std::uint32_t token_is_elevated = 0;
  std::u16string image_path;  // the image name buffer up to its first NUL
  std::uint64_t created = 0;  // creation time, a FILETIME read as one value
};

// The three calls that may be given to `show_async`, with their ShowWindow codes.
enum class ShowCommand : std::int32_t { show_maximized = 3, minimize = 6, restore = 9 };

class Desktop {
 public:
  virtual ~Desktop() = default;

  [[nodiscard]] virtual WindowHandle foreground_window() const noexcept = 0;
  // GetAncestor with GA_ROOTOWNER; 0 for a window that is gone.
  [[nodiscard]] virtual WindowHandle root_owner(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual WindowHandle last_active_popup(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual bool is_visible(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual bool is_enabled(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual bool is_iconic(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual bool is_zoomed(WindowHandle w) const noexcept = 0;
  // GWL_STYLE and GWL_EXSTYLE.
  [[nodiscard]] virtual std::uint32_t style(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual std::uint32_t ex_style(WindowHandle w) const noexcept = 0;
  [[nodiscard]] virtual WindowThread window_thread(WindowHandle w) const noexcept = 0;
  // GetClassNameW into a zeroed buffer of CLASS_NAME_CAPACITY units.
  [[nodiscard]] virtual WideBuffer class_name(WindowHandle w) const = 0;
  // GetWindowTextW into a zeroed buffer of WINDOW_TEXT_CAPACITY units.
  [[nodiscard]] virtual WideBuffer window_text(WindowHandle w) const = 0;
  // GetGUIThreadInfo with a 72-byte structure; none when the call fails.
  [[nodiscard]] virtual std::optional<GuiThreadFacts> gui_thread_info(
      std::uint32_t thread_id) const noexcept = 0;

  // GetWindowRect.
  [[nodiscard]] virtual std::optional<Rect> window_rect(WindowHandle w) const noexcept = 0;
  // rcNormalPosition of GetWindowPlacement (length 44).
  [[nodiscard]] virtual std::optional<Rect> normal_position(WindowHandle w) const noexcept = 0;
  // rcWork of the monitor nearest to the window (MONITOR_DEFAULTTONEAREST, a 40-byte
  // MONITORINFO).
  [[nodiscard]] virtual std::optional<Rect> work_area(WindowHandle w) const noexcept = 0;
  // SetWindowPos with no insert-after window; true when it returned non-zero.
  [[nodiscard]] virtual bool set_position_async(WindowHandle w, Point at, std::int32_t width,
                                                std::int32_t height,
                                                std::uint32_t flags) const noexcept = 0;
  // ShowWindowAsync; true when it returned non-zero.
  [[nodiscard]] virtual bool show_async(WindowHandle w, ShowCommand command) const noexcept = 0;

  [[nodiscard]] virtual std::uint32_t current_process_id() const noexcept = 0;
  // OpenProcess (limited query), OpenProcessToken (query), TokenElevation, then
  // QueryFullProcessImageNameW into 1024 units and GetProcessTimes; none when any of them fails.
  // Every handle is closed before it returns.
  [[nodiscard]] virtual std::optional<ProcessFacts> process_facts(std::uint32_t pid) const = 0;

  // GetSystemMetrics(SM_REMOTESESSION) is not 0.
  [[nodiscard]] virtual bool remote_session() const noexcept = 0;
  // UOI_NAME of the input desktop (opened for reading objects, then closed), up to its first
  // NUL within 64 units; none when it cannot be opened or read.
  [[nodiscard]] virtual std::optional<std::u16string> input_desktop_name() const = 0;
  // The variable's value as UTF-16 units; none when it is not set.
  [[nodiscard]] virtual std::optional<std::u16string> environment(std::string_view name) const = 0;

  [[nodiscard]] virtual std::optional<Point> cursor_position() const noexcept = 0;

  // The most significant bit of GetAsyncKeyState: the key is down now.
  [[nodiscard]] virtual bool key_down(std::uint16_t virtual_key) const noexcept = 0;
  // SendInput with one keyboard INPUT per event, in order (wVk the key, wScan 0, dwFlags
  // KEYEVENTF_EXTENDEDKEY for an extended key and KEYEVENTF_KEYUP for a release, time 0,
  // dwExtraInfo 0, the size of one INPUT); the number of events the system inserted.
  [[nodiscard]] virtual std::uint32_t send_input(
      std::span<const KeyEvent> events) const noexcept = 0;
};

inline constexpr std::size_t CLASS_NAME_CAPACITY = 256;
inline constexpr std::size_t WINDOW_TEXT_CAPACITY = 2048;
inline constexpr std::size_t IMAGE_PATH_CAPACITY = 1024;
inline constexpr std::size_t DESKTOP_NAME_CAPACITY = 64;

}  // namespace pm
