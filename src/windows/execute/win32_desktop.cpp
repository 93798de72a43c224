#include "windows/win32.h"

#include "windows/execute/win32_desktop.h"

#include <array>
#include <cstring>

#include "base/wide.h"
#include "policy/chords.h"
#include "windows/unique_handle.h"

namespace pm::win {

namespace {

// The sizes the system expects of the structures it fills.
static_assert(sizeof(GUITHREADINFO) == 72);
static_assert(sizeof(WINDOWPLACEMENT) == 44);
static_assert(sizeof(MONITORINFO) == 40);
// units_of reinterprets wchar_t buffers as char16_t, which only works while both have the same
// size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

HWND to_hwnd(WindowHandle w) noexcept {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w));
}

WindowHandle from_hwnd(HWND h) noexcept { return reinterpret_cast<std::uintptr_t>(h); }

Rect from_rect(const RECT& r) noexcept {
  return Rect{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
              static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
}

std::u16string units_of(const wchar_t* text, std::size_t count) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), count);
}

// The units a call reported, never more than the buffer holds.
WideBuffer filled(int result, const wchar_t* buffer, std::size_t capacity) {
  // The raw result is kept beside the clamped text. With a capacity of 256, a result of 300 gives
  // 256 units and a result of 0 or -1 gives none, yet the caller still sees 300, 0 or -1.
  const std::size_t count = result <= 0 ? 0 : std::min(static_cast<std::size_t>(result), capacity);
  return WideBuffer{result, units_of(buffer, count)};
}

// The search stops at the capacity, so a buffer without a terminator is taken whole and not read
// past its end.
std::u16string up_to_nul(const wchar_t* buffer, std::size_t capacity) {
  return units_of(buffer, wcsnlen(buffer, capacity));
}

// Constant initialization makes the object ready before any dynamic initializer runs, so
// win32_desktop() can be used from those too.
constinit const Win32Desktop INSTANCE;

}  // namespace

WindowHandle Win32Desktop::foreground_window() const noexcept {
  return from_hwnd(GetForegroundWindow());
}

WindowHandle Win32Desktop::root_owner(WindowHandle w) const noexcept {
  return from_hwnd(GetAncestor(to_hwnd(w), GA_ROOTOWNER));
}

WindowHandle Win32Desktop::last_active_popup(WindowHandle w) const noexcept {
  return from_hwnd(GetLastActivePopup(to_hwnd(w)));
}

bool Win32Desktop::is_visible(WindowHandle w) const noexcept {
  return IsWindowVisible(to_hwnd(w)) != 0;
}

bool Win32Desktop::is_enabled(WindowHandle w) const noexcept {
  return IsWindowEnabled(to_hwnd(w)) != 0;
}

bool Win32Desktop::is_iconic(WindowHandle w) const noexcept { return IsIconic(to_hwnd(w)) != 0; }

bool Win32Desktop::is_zoomed(WindowHandle w) const noexcept { return IsZoomed(to_hwnd(w)) != 0; }

std::uint32_t Win32Desktop::style(WindowHandle w) const noexcept {
  // GetWindowLongW returns a signed value; the cast keeps the bits, so a style with the top bit
  // set (WS_POPUP) comes out as 0x80000000 and up. Zero can mean a failed call or a style with no
  // bits set.
  return static_cast<std::uint32_t>(GetWindowLongW(to_hwnd(w), GWL_STYLE));
}

std::uint32_t Win32Desktop::ex_style(WindowHandle w) const noexcept {
  return static_cast<std::uint32_t>(GetWindowLongW(to_hwnd(w), GWL_EXSTYLE));
}

WindowThread Win32Desktop::window_thread(WindowHandle w) const noexcept {
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(to_hwnd(w), &pid);
  // A thread id of zero means the call failed, and the process id is then forced to zero as well,
  // so the pair is either usable or all zero.
  return WindowThread{thread, thread == 0 ? 0 : pid};
}

WideBuffer Win32Desktop::class_name(WindowHandle w) const {
  std::array<wchar_t, CLASS_NAME_CAPACITY> buffer{};
  const int n = GetClassNameW(to_hwnd(w), buffer.data(), static_cast<int>(buffer.size()));
  return filled(n, buffer.data(), buffer.size());
}

WideBuffer Win32Desktop::window_text(WindowHandle w) const {
  std::array<wchar_t, WINDOW_TEXT_CAPACITY> buffer{};
  // The count leaves out the terminator. Zero stands for an empty title as well as for a failed
  // call, and a longer title is cut to fit the buffer.
  const int n = GetWindowTextW(to_hwnd(w), buffer.data(), static_cast<int>(buffer.size()));
  return filled(n, buffer.data(), buffer.size());
}

std::optional<GuiThreadFacts> Win32Desktop::gui_thread_info(
    std::uint32_t thread_id) const noexcept {
  GUITHREADINFO info{};
  // The system checks this size and refuses the call if it is not set; the same holds for the
  // MONITORINFO in work_area.
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(thread_id, &info)) return std::nullopt;
  return GuiThreadFacts{static_cast<std::uint32_t>(info.flags), from_hwnd(info.hwndFocus)};
}

std::optional<Rect> Win32Desktop::window_rect(WindowHandle w) const noexcept {
  RECT r{};
  if (!GetWindowRect(to_hwnd(w), &r)) return std::nullopt;
  return from_rect(r);
}

// Gives the rectangle the window returns to when restored, even while it is minimized or
// maximized. For windows without the tool-window style it is in workspace coordinates, so it can
// differ from window_rect by the space a taskbar takes at the top or left.
std::optional<Rect> Win32Desktop::normal_position(WindowHandle w) const noexcept {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(to_hwnd(w), &placement)) return std::nullopt;
  return from_rect(placement.rcNormalPosition);
}

std::optional<Rect> Win32Desktop::work_area(WindowHandle w) const noexcept {
  // The nearest monitor is used when the window lies on none, so a window that is off screen still
  // gets a work area.
  HMONITOR monitor = MonitorFromWindow(to_hwnd(w), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return from_rect(info.rcWork);
}

bool Win32Desktop::set_position_async(WindowHandle w, Point at, std::int32_t width,
                                      std::int32_t height, std::uint32_t flags) const noexcept {
  // The flags decide how this behaves: the call returns without waiting for the window's thread
  // only with SWP_ASYNCWINDOWPOS, and the null second argument means the top of the Z order unless
  // SWP_NOZORDER is given.
  return SetWindowPos(to_hwnd(w), nullptr, at.x, at.y, width, height, flags) != 0;
}

bool Win32Desktop::show_async(WindowHandle w, ShowCommand command) const noexcept {
  return ShowWindowAsync(to_hwnd(w), static_cast<int>(command)) != 0;
}

std::uint32_t Win32Desktop::current_process_id() const noexcept { return GetCurrentProcessId(); }

std::optional<ProcessFacts> Win32Desktop::process_facts(std::uint32_t pid) const {
  // The limited right is enough for the token, path and time queries below, and is granted for
  // more processes than full query access is.
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.valid()) return std::nullopt;
  UniqueHandle token;
  if (!OpenProcessToken(process.get(), TOKEN_QUERY, token.put())) return std::nullopt;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) {
    return std::nullopt;
  }
  ProcessFacts facts;
  facts.token_is_elevated = elevation.TokenIsElevated;
  // For an elevated process only the elevation is filled in; the path and creation time keep their
  // defaults. Callers have to look at token_is_elevated before using the other fields.
  if (facts.token_is_elevated != 0) return facts;

  std::array<wchar_t, IMAGE_PATH_CAPACITY> path{};
  DWORD path_size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &path_size)) {
    return std::nullopt;
  }
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return std::nullopt;
  facts.image_path = up_to_nul(path.data(), path.size());
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 2 give 4294967298, counted in units of 100 nanoseconds.
  facts.created =
      (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return facts;
}

bool Win32Desktop::remote_session() const noexcept {
  return GetSystemMetrics(SM_REMOTESESSION) != 0;
}

std::optional<std::u16string> Win32Desktop::input_desktop_name() const {
  std::array<wchar_t, DESKTOP_NAME_CAPACITY> name{};
  {
    UniqueDesktop desktop(OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
    if (!desktop) return std::nullopt;
    DWORD needed = 0;
    // The length is given in bytes, hence sizeof and not size(). A name that does not fit makes
    // the call fail, and so the result is empty rather than cut short.
    if (!GetUserObjectInformationW(desktop.get(), UOI_NAME, name.data(),
                                   static_cast<DWORD>(sizeof name), &needed)) {
      return std::nullopt;
    }
  }
  return up_to_nul(name.data(), name.size());
}

std::optional<std::u16string> Win32Desktop::environment(std::string_view name) const {
  const std::wstring wide_name = to_wide(name);
  std::wstring value;
  // The variable may grow between the two calls; a few rounds settle it.
  DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  for (int round = 0; round < 4 && needed != 0; ++round) {
    value.assign(needed, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    // A size query counts the terminator and a successful read does not. For "abc" the first call
    // gives 4 and the read 3, which is accepted; had the value grown to "abcdef", the read would
    // give 7 and the next round would use that size. A variable that is set but empty gives an
    // empty string, and an unset one gives nullopt.
    if (got < needed) return units_of(value.data(), got);
    needed = got;
  }
  return std::nullopt;
}

std::optional<Point> Win32Desktop::cursor_position() const noexcept {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return Point{static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

bool Win32Desktop::key_down(std::uint16_t virtual_key) const noexcept {
  // The top bit tells whether the key is down now. The lowest bit, about presses since an earlier
  // call, is masked out because other programs' calls affect it.
  return (static_cast<std::uint16_t>(GetAsyncKeyState(virtual_key)) & 0x8000u) != 0;
}

std::uint32_t Win32Desktop::send_input(std::span<const KeyEvent> events) const noexcept {
  // A chord is at most six events; anything longer is refused whole rather than split.
  std::array<INPUT, 2 * MAX_CHORD_KEYS> inputs{};
  if (events.empty() || events.size() > inputs.size()) return 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = events[i].virtual_key;
    inputs[i].ki.wScan = 0;
    // The flags are combined for each event: releasing an extended key gives 0x0001 | 0x0002 =
    // 0x0003.
    inputs[i].ki.dwFlags = (events[i].extended ? KEYEVENTF_EXTENDEDKEY : 0u) |
                           (events[i].release ? KEYEVENTF_KEYUP : 0u);
    inputs[i].ki.time = 0;
    inputs[i].ki.dwExtraInfo = 0;
  }
  // Sending the whole chord in one call keeps other input from slipping in between its events. The
  // result is the number of events inserted, which can be lower than asked when the system blocks
  // them.
  return SendInput(static_cast<UINT>(events.size()), inputs.data(), sizeof(INPUT));
}

const Win32Desktop& win32_desktop() noexcept { return INSTANCE; }

}  // namespace pm::win
