// The desktop program's windows as a census: its palettes and status window, and the message
// boxes and popup menus it shows.
#include <cwchar>
#include <vector>

#include "probe/commands.h"
#include "windows/ui/ui_session.h"
#include "windows/ui/window_setup.h"

namespace pm::e2e {
namespace {

// The system's class for dialogs: message boxes have it, but so do other dialogs.
constexpr wchar_t BOX_CLASS[] = L"#32770";
constexpr wchar_t MENU_CLASS[] = L"#32768";

struct Census {
  int palettes = 0;
  int boxes = 0;
};

// Counts palettes whether hidden or visible, but boxes only while visible, and those of every
// process on the desktop. Returning TRUE keeps the enumeration going.
BOOL CALLBACK count_window(HWND w, LPARAM data) {
  auto* census = reinterpret_cast<Census*>(data);
  wchar_t name[256] = {};
  GetClassNameW(w, name, 256);
  if (std::wcscmp(name, win::PALETTE_CLASS) == 0) ++census->palettes;
  if (std::wcscmp(name, BOX_CLASS) == 0 && IsWindowVisible(w)) ++census->boxes;
  return TRUE;
}

// Visible windows of one class that belong to the desktop program: of its palette's process, or
// before it has a palette (a start that failed), those captioned with the product word.
struct Found {
  const wchar_t* class_name;
  // 0 stands for no palette and switches find_program_window to comparing captions.
  DWORD pid = 0;
  std::vector<HWND> windows;
};

BOOL CALLBACK find_program_window(HWND w, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  wchar_t name[256] = {};
  GetClassNameW(w, name, 256);
  if (std::wcscmp(name, found->class_name) != 0 || !IsWindowVisible(w)) return TRUE;
  // Without a palette the whole caption must equal the product word; a caption that merely
  // contains it does not count.
  const bool ours = found->pid != 0 ? process_of(w) == found->pid
                                    : window_text(w) == string_from_wide(win::PRODUCT_WORD);
  if (ours) found->windows.push_back(w);
  return TRUE;
}

// The process is looked up once, before the enumeration, so all windows are judged by the same
// rule.
[[nodiscard]] std::vector<HWND> program_windows_of(const wchar_t* class_name) {
  Found found{.class_name = class_name, .pid = palette_process(), .windows = {}};
  EnumWindows(find_program_window, reinterpret_cast<LPARAM>(&found));
  // A member of a local is not moved implicitly on return; without std::move the vector would be
  // copied.
  return std::move(found.windows);
}

// Adds a button's centre in screen coordinates, the point to click: a button at 100,200,180,224
// gives 140,212.
BOOL CALLBACK report_button(HWND w, LPARAM data) {
  auto* answer = reinterpret_cast<Answer*>(data);
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  if (_wcsicmp(name, L"Button") != 0 || !IsWindowVisible(w)) return TRUE;
  RECT r{};
  GetWindowRect(w, &r);
  std::string label;
  // Drops the mark of the access key, so "&Retry" is reported under button_Retry.
  for (const char c : window_text(w)) {
    if (c != '&') label += c;
  }
  answer->add("button_" + label, point_text({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  return TRUE;
}

}  // namespace

// The boxes figure here covers all processes, while boxes() counts only the program's own, so the
// two can differ.
int program_windows(const Call& call) {
  Census census;
  EnumWindows(count_window, reinterpret_cast<LPARAM>(&census));
  HWND palette = palette_window();
  HWND status = FindWindowW(win::STATUS_CLASS, nullptr);
  return Answer()
      .add("palettes", census.palettes)
      .add("palette_visible", palette != nullptr && IsWindowVisible(palette) ? 1 : 0)
      .add("pid", process_of(palette))
      .add("status_visible", status != nullptr && IsWindowVisible(status) ? 1 : 0)
      .add("status_text", status != nullptr ? window_text(status) : std::string())
      .add("boxes", census.boxes)
      .write(call);
}

// The count covers all the program's boxes, but caption, text and buttons describe only the first
// one enumerated. With no box, the answer holds just boxes=0.
int boxes(const Call& call) {
  const std::vector<HWND> boxes = program_windows_of(BOX_CLASS);
  Answer answer;
  answer.add("boxes", static_cast<long long>(boxes.size()));
  if (!boxes.empty()) {
    answer.add("caption", window_text(boxes.front()));
    // A message box shows its text in its static control.
    answer.add("text", one_line(window_text(GetDlgItem(boxes.front(), 0xFFFF))));
    EnumChildWindows(boxes.front(), report_button, reinterpret_cast<LPARAM>(&answer));
  }
  return answer.write(call);
}

// An open submenu is a window of its own, so a menu with one submenu open counts as 2.
int program_menus() { return static_cast<int>(program_windows_of(MENU_CLASS).size()); }

int menus(const Call& call) {
  const std::vector<HWND> menus = program_windows_of(MENU_CLASS);
  Answer answer;
  answer.add("menus", static_cast<long long>(menus.size()));
  // K is the place in the enumeration, not a lasting identity: the same menu may get another
  // number in the next call.
  for (std::size_t k = 0; k < menus.size(); ++k) {
    RECT r{};
    GetWindowRect(menus[k], &r);
    answer.add("menu." + std::to_string(k), rect_text(r));
  }
  return answer.write(call);
}

}  // namespace pm::e2e
