// The palette as the user sees it: its place and rounded region, its edit box and list, where
// the keyboard is, and whether a menu shows over it.
#include "probe/commands.h"
#include "shell/messages.h"

namespace pm::e2e {
namespace {

// A child's rectangle in its parent's client coordinates.
[[nodiscard]] RECT child_rect(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

int palette(const Call& call) {
  HWND palette = palette_window();
  Answer answer;
  answer.add("found", palette != nullptr ? 1 : 0);
  answer.add("visible", palette != nullptr && IsWindowVisible(palette) ? 1 : 0);
  if (palette == nullptr) return answer.write(call);
  RECT r{};
  GetWindowRect(palette, &r);
  answer.add("rect", rect_text(r));
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const bool has_region = GetWindowRgn(palette, region) != ERROR;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  answer.add("region", has_region ? 1 : 0);
  // A rounded corner leaves the corner pixel out and keeps the middle of each edge.
  answer.add("corner_in", has_region && PtInRegion(region, 0, 0) ? 1 : 0);
  answer.add("edge_in", has_region && PtInRegion(region, w / 2, 0) ? 1 : 0);
  answer.add("far_corner_in", has_region && PtInRegion(region, w - 1, h - 1) ? 1 : 0);
  DeleteObject(region);
  HWND edit = GetDlgItem(palette, static_cast<int>(PALETTE_EDIT_ID));
  HWND list = GetDlgItem(palette, static_cast<int>(PALETTE_LIST_ID));
  answer.add("edit_rect", rect_text(child_rect(edit)));
  answer.add("edit_text", sent_text(edit));
  answer.add("list_rect", rect_text(child_rect(list)));
  answer.add("item_height", SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const LRESULT rows = list != nullptr ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  answer.add("rows", rows < 0 ? 0 : rows);
  for (LRESULT i = 0; i < rows; ++i) {
    wchar_t text[512] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 512) {
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    }
    answer.add("row" + std::to_string(i), string_from_wide(std::wstring_view(text)));
  }
  answer.add("selection", SendMessageW(list, LB_GETCURSEL, 0, 0));
  answer.add("foreground", class_of(GetForegroundWindow()));
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const DWORD thread = GetWindowThreadProcessId(palette, nullptr);
  const bool focus_known = GetGUIThreadInfo(thread, &gui) != FALSE;
  answer.add("focus_is_edit", focus_known && gui.hwndFocus == edit ? 1 : 0);
  answer.add("menus", program_menus());
  return answer.write(call);
}

}  // namespace pm::e2e
