// The system tray as a user finds it. Wine's tray is a stand-alone window of class
// Shell_TrayWnd that shows each icon as a child window of its own and hides itself while it has
// none; unlike the taskbar of Windows it does not stay above the other windows. That an icon
// window shows does not say that its picture is drawn: what is drawn is found as the pixels of
// the tray that differ from its most common colour.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "probe/commands.h"
#include "shell/tray/tray_tip.h"

namespace pm::e2e {
namespace {

constexpr wchar_t TRAY_CLASS[] = L"Shell_TrayWnd";

struct Icons {
  int children = 0;
  std::vector<HWND> shown;
};

BOOL CALLBACK add_icon(HWND w, LPARAM data) {
  auto* icons = reinterpret_cast<Icons*>(data);
  ++icons->children;
  if (IsWindowVisible(w)) icons->shown.push_back(w);
  return TRUE;
}

[[nodiscard]] Icons icons_of(HWND tray) {
  Icons icons;
  if (tray != nullptr) EnumChildWindows(tray, add_icon, reinterpret_cast<LPARAM>(&icons));
  return icons;
}

[[nodiscard]] POINT centre_of(const RECT& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// What is drawn in the tray's client area (below its caption), as the screen shows it now.
void add_drawn(HWND tray, Answer& answer) {
  RECT client{};
  GetClientRect(tray, &client);
  POINT origin{0, 0};
  ClientToScreen(tray, &origin);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) {
    answer.add("drawn_icon", 0);
    return;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const auto* px = static_cast<const std::uint32_t*>(bits);
  std::vector<std::pair<std::uint32_t, int>> counts;
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t c = px[i] & 0xFFFFFF;
    auto it =
        std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
    if (it == counts.end()) {
      counts.push_back({c, 1});
    } else {
      ++it->second;
    }
  }
  const std::uint32_t background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((px[y * width + x] & 0xFFFFFF) == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // An icon is small and stands on the tray's own background; anything else is a picture of
  // the tray not yet repainted, or of another window.
  const int drawn_width = right >= 0 ? right - left + 1 : 0;
  const int drawn_height = right >= 0 ? bottom - top + 1 : 0;
  answer.add("drawn", std::to_string(drawn_width) + "x" + std::to_string(drawn_height));
  const bool icon = right >= 0 && drawn_width <= 48 && drawn_height <= 48;
  answer.add("drawn_icon", icon ? 1 : 0);
  if (icon) {
    answer.add("drawn_at",
               point_text({origin.x + (left + right) / 2, origin.y + (top + bottom) / 2}));
  }
}

}  // namespace

int shown_tray_icons() {
  return static_cast<int>(icons_of(FindWindowW(TRAY_CLASS, nullptr)).shown.size());
}

int tray(const Call& call) {
  HWND tray = FindWindowW(TRAY_CLASS, nullptr);
  Answer answer;
  answer.add("found", tray != nullptr ? 1 : 0);
  if (tray == nullptr) return answer.add("icons", 0).add("shown", 0).write(call);
  const bool raise = call.has(L"raise");
  // Where the taskbar of Windows always is, and where a user would bring it first. Taken out of
  // the topmost band and put back each time: a window just maximized may stand above the
  // topmost ones in the picture X shows, and only a change of place restacks it there.
  if (raise) {
    constexpr UINT KEEP = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(tray, HWND_NOTOPMOST, 0, 0, 0, 0, KEEP);
    SetWindowPos(tray, HWND_TOPMOST, 0, 0, 0, 0, KEEP);
  }
  const bool visible = IsWindowVisible(tray) != FALSE;
  RECT r{};
  GetWindowRect(tray, &r);
  answer.add("visible", visible ? 1 : 0).add("rect", rect_text(r));
  const Icons icons = icons_of(tray);
  answer.add("icons", icons.children);
  answer.add("shown", static_cast<long long>(icons.shown.size()));
  for (std::size_t k = 0; k < icons.shown.size(); ++k) {
    RECT icon{};
    GetWindowRect(icons.shown[k], &icon);
    const POINT centre = centre_of(icon);
    answer.add("icon." + std::to_string(k), point_text(centre));
    answer.add("hit." + std::to_string(k), WindowFromPoint(centre) == icons.shown[k] ? 1 : 0);
  }
  if (raise && visible) add_drawn(tray, answer);
  return answer.write(call);
}

int untray(const Call& call) {
  HWND palette = palette_window();
  if (palette == nullptr) return 1;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = palette;
  data.uID = static_cast<UINT>(TRAY_ICON_ID);
  const BOOL deleted = Shell_NotifyIconW(NIM_DELETE, &data);
  return Answer().add("deleted", deleted ? 1 : 0).write(call);
}

}  // namespace pm::e2e
