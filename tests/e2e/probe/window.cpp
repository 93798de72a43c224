// Another program's top-level window, found by its class: its state, its program file and what
// its edit control holds, and the foreground window beside it.
#include "probe/commands.h"

namespace pm::e2e {
namespace {

// The program file of the process that made a window.
[[nodiscard]] std::string image_of(HWND w) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_of(w));
  if (process == nullptr) return {};
  wchar_t path[1024] = {};
  DWORD size = 1024;
  const BOOL got = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return got ? string_from_wide(std::wstring_view(path, size)) : std::string();
}

}  // namespace

int window(const Call& call) {
  HWND w = FindWindowW(call.args[0], nullptr);
  // A maximized window is not activated: the tests that ask for one in front wait for the
  // foreground it gets back by itself, as when the palette over it closes.
  if (w != nullptr && call.has(L"front", 1) && !IsZoomed(w)) SetForegroundWindow(w);
  RECT r{};
  if (w != nullptr) GetWindowRect(w, &r);
  HWND edit = w != nullptr ? FindWindowExW(w, nullptr, L"Edit", nullptr) : nullptr;
  return Answer()
      .add("found", w != nullptr ? 1 : 0)
      .add("title", w != nullptr ? window_text(w) : std::string())
      .add("zoomed", w != nullptr && IsZoomed(w) ? 1 : 0)
      .add("rect", rect_text(r))
      .add("image", w != nullptr ? image_of(w) : std::string())
      .add("edit", edit != nullptr ? one_line(sent_text(edit)) : std::string())
      .add("foreground", class_of(GetForegroundWindow()))
      .write(call);
}

int redraw(const Call& call) {
  HWND w = FindWindowW(call.args[0], nullptr);
  const bool redrawn = w != nullptr && RedrawWindow(w, nullptr, nullptr,
                                                    RDW_INVALIDATE | RDW_ERASE | RDW_FRAME |
                                                        RDW_ALLCHILDREN | RDW_UPDATENOW) != FALSE;
  return Answer().add("redrawn", redrawn ? 1 : 0).write(call);
}

}  // namespace pm::e2e
