// A Windows program through which the desktop program's end-to-end tests start it and read or
// poke what X cannot see. Every answer goes to the file OUT as key=value lines (UTF-8):
//   app_probe OUT launch PROFILE EXE [ARG...]  starts EXE with LOCALAPPDATA=PROFILE, waits for
//                                              it and writes exit=N
//   app_probe OUT windows       the palette (count, visible, pid), the status window (visible,
//                               text) and the number of visible message boxes
//   app_probe OUT post MSG WP [LP]
//                               posts MSG (hex) with wParam WP and lParam LP (decimal, 0 when
//                               not given) to the palette window
//   app_probe OUT launch-env NAME VALUE PROFILE EXE [ARG...]
//                               the same with the variable NAME set to VALUE as well
//   app_probe OUT notepad       whether Notepad is maximized, its title and program file, and
//                               the foreground window's class
//   app_probe OUT hold MODS VK  holds a global shortcut until it is killed (held=1 or 0)
//   app_probe OUT free MODS VK  whether a global shortcut can be registered now (free=1 or 0)
//   app_probe OUT count NAME    the number of running processes with that image name
//   app_probe OUT post-during-run MSG WP
//                               puts the clamped fixture in front (armed=1), then posts MSG
//                               to the palette once a window action has reached the fixture
//   app_probe OUT palette       the palette's place, region, list rows (LB_GETTEXT), selection,
//                               children, the foreground and focus windows and the number of
//                               popup menus shown
//   app_probe OUT overlay       a click catcher under the status window's place; once the status
//                               window shows: shown=1, its text (WM_GETTEXT) and place, then
//                               clicked=X,Y for a click that reached the catcher, and
//                               hidden_ms=N once it hides again
//   app_probe OUT box           the desktop program's visible message boxes (count) and the
//                               first one's caption, text (line feeds written as \n) and
//                               buttons (button_LABEL=x,y, their centres on the screen); with
//                               no palette, the boxes captioned "Pellmoran"
//   app_probe OUT menu          the number of the desktop program's visible popup menus and
//                               the first one's place (rect=l,t,r,b)
//   app_probe OUT tray          the system tray window (found, visible), its icons (one child
//                               window each) and the centre of what is drawn in it (icon=1,
//                               x, y in screen coordinates)
//   app_probe OUT untray        removes the palette window's tray icon, as a restarted shell
//                               would have lost it (deleted=1 or 0)
//   app_probe OUT post-named NAME
//                               posts the registered message NAME to the palette window
//   app_probe OUT broadcast-named NAME
//                               sends the registered message NAME to every top-level window
//                               with SendNotifyMessageW, as a shell announces its restart
#include "windows/win32.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "windows/fixtures/clamped_window.h"

namespace {

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

bool write_answer(const wchar_t* path, const std::string& answer) {
  const std::wstring part = std::wstring(path) + L".part";
  FILE* f = _wfopen(part.c_str(), L"wb");
  if (!f) return false;
  std::fwrite(answer.data(), 1, answer.size(), f);
  std::fclose(f);
  return MoveFileExW(part.c_str(), path, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

std::string window_text(HWND w) {
  wchar_t text[512] = {};
  GetWindowTextW(w, text, 512);
  return narrow(text);
}

struct Census {
  int palettes = 0;
  int boxes = 0;
  int menus = 0;
};

BOOL CALLBACK count_window(HWND w, LPARAM data) {
  auto* census = reinterpret_cast<Census*>(data);
  wchar_t name[256] = {};
  GetClassNameW(w, name, 256);
  if (std::wcscmp(name, L"Pellmoran.Palette.1") == 0) ++census->palettes;
  if (std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(w)) ++census->boxes;
  if (std::wcscmp(name, L"#32768") == 0 && IsWindowVisible(w)) ++census->menus;
  return TRUE;
}

std::string windows_report() {
  Census census;
  EnumWindows(count_window, reinterpret_cast<LPARAM>(&census));
  HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
  HWND status = FindWindowW(L"Pellmoran.Status.1", nullptr);
  DWORD pid = 0;
  if (palette) GetWindowThreadProcessId(palette, &pid);
  std::string out = "palettes=" + std::to_string(census.palettes) + "\n";
  out += "palette_visible=" + std::to_string(palette && IsWindowVisible(palette) ? 1 : 0) + "\n";
  out += "pid=" + std::to_string(pid) + "\n";
  out += "status_visible=" + std::to_string(status && IsWindowVisible(status) ? 1 : 0) + "\n";
  out += "status_text=" + (status ? window_text(status) : std::string()) + "\n";
  out += "boxes=" + std::to_string(census.boxes) + "\n";
  return out;
}

int launch(const wchar_t* out, int argc, wchar_t** argv) {
  if (argc < 5) return 2;
  SetEnvironmentVariableW(L"LOCALAPPDATA", argv[3]);
  std::wstring command = L"\"" + std::wstring(argv[4]) + L"\"";
  for (int i = 5; i < argc; ++i) command += L" " + std::wstring(argv[i]);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(argv[4], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return write_answer(out, "exit=launch-failed\n") ? 0 : 3;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return write_answer(out, "exit=" + std::to_string(code) + "\n") ? 0 : 3;
}

// The program file of the process that made a window.
std::string image_of(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[1024] = {};
  DWORD size = 1024;
  const BOOL got = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return got ? narrow(std::wstring(path, size)) : std::string();
}

int count_processes(const wchar_t* out, const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) ++count;
  }
  CloseHandle(snapshot);
  return write_answer(out, "count=" + std::to_string(count) + "\n") ? 0 : 3;
}

// Puts the clamped fixture window in front, says so, and once a window action has reached it
// (its resize event), posts `message` with `wparam` to the palette window: an event that
// arrives while a run is verifying.
int post_during_run(const wchar_t* out, UINT message, WPARAM wparam) {
  namespace clamped = pm::win::test::clamped;
  HWND fixture = nullptr;
  for (const ULONGLONG give_up = GetTickCount64() + 20000; !fixture;) {
    fixture = FindWindowW(nullptr, clamped::TITLE);
    if (!fixture && GetTickCount64() > give_up) return 1;
    if (!fixture) Sleep(10);
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(fixture, &pid);
  HANDLE resized = OpenEventW(SYNCHRONIZE, FALSE, clamped::resize_event_name(pid).c_str());
  if (!resized) return 1;
  SetForegroundWindow(fixture);
  if (!write_answer(out, "armed=1\n")) return 3;
  const bool reached = WaitForSingleObject(resized, 20000) == WAIT_OBJECT_0;
  CloseHandle(resized);
  HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
  const bool posted = reached && palette && PostMessageW(palette, message, wparam, 0);
  return write_answer(out, std::string("armed=1\nposted=") + (posted ? "1" : "0") + "\n") ? 0 : 3;
}

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::string class_of(HWND w) {
  wchar_t name[256] = {};
  if (w) GetClassNameW(w, name, 256);
  return narrow(name);
}

// Asked of the window's own thread, so it works across processes.
std::string message_text(HWND w) {
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  return narrow(text);
}

// A child's rectangle in its parent's client coordinates.
RECT child_rect(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string palette_report() {
  HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
  if (!palette) return "found=0\n";
  std::string out = "found=1\n";
  out += "visible=" + std::to_string(IsWindowVisible(palette) ? 1 : 0) + "\n";
  RECT r{};
  GetWindowRect(palette, &r);
  out += "rect=" + rect_text(r) + "\n";
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const bool has_region = GetWindowRgn(palette, region) != ERROR;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  out += "region=" + std::to_string(has_region ? 1 : 0) + "\n";
  // A rounded corner leaves the corner pixel out and keeps the middle of each edge.
  out += "corner_in=" + std::to_string(has_region && PtInRegion(region, 0, 0) ? 1 : 0) + "\n";
  out += "edge_in=" + std::to_string(has_region && PtInRegion(region, w / 2, 0) ? 1 : 0) + "\n";
  out += "far_corner_in=" + std::to_string(has_region && PtInRegion(region, w - 1, h - 1) ? 1 : 0) +
         "\n";
  DeleteObject(region);
  HWND edit = GetDlgItem(palette, 101);
  HWND list = GetDlgItem(palette, 102);
  out += "edit_rect=" + rect_text(child_rect(edit)) + "\n";
  out += "edit_text=" + message_text(edit) + "\n";
  out += "list_rect=" + rect_text(child_rect(list)) + "\n";
  out += "item_height=" + std::to_string(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)) + "\n";
  const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
  out += "rows=" + std::to_string(rows) + "\n";
  for (LRESULT i = 0; i < rows; ++i) {
    wchar_t text[512] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 512) {
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    }
    out += "row" + std::to_string(i) + "=" + narrow(text) + "\n";
  }
  out += "selection=" + std::to_string(SendMessageW(list, LB_GETCURSEL, 0, 0)) + "\n";
  out += "foreground=" + class_of(GetForegroundWindow()) + "\n";
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const DWORD thread = GetWindowThreadProcessId(palette, nullptr);
  const bool focus_known = GetGUIThreadInfo(thread, &gui) != FALSE;
  out += "focus_is_edit=" + std::to_string(focus_known && gui.hwndFocus == edit ? 1 : 0) + "\n";
  Census census;
  EnumWindows(count_window, reinterpret_cast<LPARAM>(&census));
  out += "menus=" + std::to_string(census.menus) + "\n";
  return out;
}

LRESULT CALLBACK catcher_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_LBUTTONDOWN) {
    POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(w, &at);
    auto* clicked = reinterpret_cast<POINT*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (clicked) *clicked = at;
    return 0;
  }
  if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(w, m, wp, lp);
}

// Keeps its window's messages flowing while it waits for `done`, for at most `ms`.
template <class Done>
bool pump_until(Done done, ULONGLONG ms) {
  for (const ULONGLONG give_up = GetTickCount64() + ms; GetTickCount64() < give_up;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

int watch_overlay(const wchar_t* out) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = catcher_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"Pellmoran.Test.ClickCatcher";
  if (!RegisterClassW(&wc)) return 1;
  // The lower part of the screen, where the status window shows, without the foreground.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HWND catcher = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                 wc.lpszClassName, L"click catcher", WS_POPUP, 0, height - 200,
                                 width, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (!catcher) return 1;
  POINT clicked{-1, -1};
  SetWindowLongPtrW(catcher, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&clicked));
  ShowWindow(catcher, SW_SHOWNOACTIVATE);
  std::string answer = "armed=1\n";
  if (!write_answer(out, answer)) return 3;

  HWND status = nullptr;
  const auto shown = [&] {
    status = FindWindowW(L"Pellmoran.Status.1", nullptr);
    return status && IsWindowVisible(status);
  };
  if (!pump_until(shown, 60000)) return write_answer(out, answer + "shown=0\n") ? 0 : 3;
  const ULONGLONG since = GetTickCount64();
  RECT r{};
  GetWindowRect(status, &r);
  answer += "shown=1\nrect=" + rect_text(r) + "\ntext=" + message_text(status) + "\n";
  answer += "exstyle=" + std::to_string(GetWindowLongW(status, GWL_EXSTYLE)) + "\n";
  if (!write_answer(out, answer)) return 3;
  bool told = false;
  const bool hidden = pump_until(
      [&] {
        if (clicked.x >= 0 && !told) {
          told = true;
          answer += "clicked=" + std::to_string(clicked.x) + "," + std::to_string(clicked.y) +
                    "\nclick_ms=" + std::to_string(GetTickCount64() - since) + "\n";
          write_answer(out, answer);
        }
        return !IsWindowVisible(status);
      },
      30000);
  answer +=
      hidden ? "hidden_ms=" + std::to_string(GetTickCount64() - since) + "\n" : "hidden_ms=-1\n";
  DestroyWindow(catcher);
  return write_answer(out, answer) ? 0 : 3;
}

// The text of a message box: its static control's, line feeds escaped so the answer stays one
// line.
std::string box_text(HWND box) {
  std::string text = window_text(GetDlgItem(box, 0xFFFF));
  std::string escaped;
  for (const char c : text) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c != '\r') {
      escaped += c;
    }
  }
  return escaped;
}

// Windows of one class, visible and of the desktop program's process; before it has a palette
// (a start that failed), those captioned with the product word.
struct Boxes {
  int count = 0;
  HWND first = nullptr;
  const wchar_t* class_name = L"#32770";
  DWORD pid = 0;
};

BOOL CALLBACK find_box(HWND w, LPARAM data) {
  auto* boxes = reinterpret_cast<Boxes*>(data);
  wchar_t name[256] = {};
  GetClassNameW(w, name, 256);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  const bool ours = boxes->pid != 0 ? pid == boxes->pid : window_text(w) == "Pellmoran";
  if (std::wcscmp(name, boxes->class_name) == 0 && IsWindowVisible(w) && ours) {
    if (boxes->count++ == 0) boxes->first = w;
  }
  return TRUE;
}

DWORD palette_pid() {
  DWORD pid = 0;
  if (HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr)) {
    GetWindowThreadProcessId(palette, &pid);
  }
  return pid;
}

BOOL CALLBACK report_button(HWND w, LPARAM data) {
  auto* out = reinterpret_cast<std::string*>(data);
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  if (_wcsicmp(name, L"Button") != 0 || !IsWindowVisible(w)) return TRUE;
  RECT r{};
  GetWindowRect(w, &r);
  std::string label;
  for (const char c : window_text(w)) {
    if (c != '&') label += c;
  }
  *out += "button_" + label + "=" + std::to_string((r.left + r.right) / 2) + "," +
          std::to_string((r.top + r.bottom) / 2) + "\n";
  return TRUE;
}

std::string box_report() {
  Boxes boxes;
  boxes.pid = palette_pid();
  EnumWindows(find_box, reinterpret_cast<LPARAM>(&boxes));
  std::string out = "boxes=" + std::to_string(boxes.count) + "\n";
  if (boxes.first) {
    out += "caption=" + window_text(boxes.first) + "\n";
    out += "text=" + box_text(boxes.first) + "\n";
    EnumChildWindows(boxes.first, report_button, reinterpret_cast<LPARAM>(&out));
  }
  return out;
}

std::string menu_report() {
  Boxes menus;
  menus.class_name = L"#32768";
  menus.pid = palette_pid();
  EnumWindows(find_box, reinterpret_cast<LPARAM>(&menus));
  std::string out = "menus=" + std::to_string(menus.count) + "\n";
  if (menus.first) {
    RECT r{};
    GetWindowRect(menus.first, &r);
    out += "rect=" + rect_text(r) + "\n";
  }
  return out;
}

// The tray draws its icons itself, without a window per icon: what is drawn is found as the
// pixels of the tray window that differ from its most common colour.
std::string tray_report() {
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  std::string out = "found=" + std::to_string(tray ? 1 : 0) + "\n";
  if (!tray) return out;
  out += "visible=" + std::to_string(IsWindowVisible(tray) ? 1 : 0) + "\n";
  int icons = 0;
  EnumChildWindows(
      tray,
      [](HWND, LPARAM count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icons));
  out += "icons=" + std::to_string(icons) + "\n";
  // Without an icon to show, the tray hides its window.
  if (!IsWindowVisible(tray)) return out + "icon=0\n";
  // Other windows may cover it, as they would cover it for a user, who would uncover it first.
  SetWindowPos(tray, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The icons are drawn in the client area, below the tray window's caption.
  RECT client{};
  GetClientRect(tray, &client);
  POINT origin{0, 0};
  ClientToScreen(tray, &origin);
  const RECT r{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return out + "icon=0\n";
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
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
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
  const int drawn_width = right - left + 1, drawn_height = bottom - top + 1;
  const bool icon = right >= 0 && drawn_width <= 48 && drawn_height <= 48;
  out += "drawn=" + std::to_string(right >= 0 ? drawn_width : 0) + "x" +
         std::to_string(right >= 0 ? drawn_height : 0) + "\n";
  if (!icon) return out + "icon=0\n";
  out += "icon=1\n";
  out += "x=" + std::to_string(r.left + (left + right) / 2) + "\n";
  out += "y=" + std::to_string(r.top + (top + bottom) / 2) + "\n";
  return out;
}

int untray(const wchar_t* out) {
  HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
  if (!palette) return 1;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = palette;
  data.uID = 1;
  const BOOL deleted = Shell_NotifyIconW(NIM_DELETE, &data);
  return write_answer(out, "deleted=" + std::to_string(deleted ? 1 : 0) + "\n") ? 0 : 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const wchar_t* out = argv[1];
  const std::wstring what = argv[2];
  if (what == L"launch") return launch(out, argc, argv);
  if (what == L"launch-env" && argc >= 7) {
    SetEnvironmentVariableW(argv[3], argv[4]);
    return launch(out, argc - 2, argv + 2);
  }
  if (what == L"windows") return write_answer(out, windows_report()) ? 0 : 3;
  if (what == L"post" && argc >= 5) {
    HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
    if (!palette) return 1;
    const UINT message = static_cast<UINT>(std::wcstoul(argv[3], nullptr, 16));
    const WPARAM w = static_cast<WPARAM>(std::wcstoull(argv[4], nullptr, 10));
    const LPARAM l = argc >= 6 ? static_cast<LPARAM>(std::wcstoll(argv[5], nullptr, 10)) : 0;
    const BOOL posted = PostMessageW(palette, message, w, l);
    return write_answer(out, "posted=" + std::to_string(posted ? 1 : 0) + "\n") ? 0 : 3;
  }
  if (what == L"notepad") {
    HWND notepad = FindWindowW(L"Notepad", nullptr);
    wchar_t name[256] = {};
    if (HWND fg = GetForegroundWindow()) GetClassNameW(fg, name, 256);
    std::string answer = "zoomed=" + std::to_string(notepad && IsZoomed(notepad) ? 1 : 0) + "\n";
    answer += "foreground=" + narrow(name) + "\n";
    if (notepad) answer += "title=" + window_text(notepad) + "\nimage=" + image_of(notepad) + "\n";
    if (notepad && !IsZoomed(notepad) && argc >= 4 && std::wstring(argv[3]) == L"activate") {
      SetForegroundWindow(notepad);
    }
    return write_answer(out, answer) ? 0 : 3;
  }
  if ((what == L"hold" || what == L"free") && argc >= 5) {
    const UINT modifiers = static_cast<UINT>(std::wcstoul(argv[3], nullptr, 16));
    const UINT key = static_cast<UINT>(std::wcstoul(argv[4], nullptr, 16));
    const bool registered = RegisterHotKey(nullptr, 1, modifiers, key) != FALSE;
    if (what == L"free") {
      if (registered) UnregisterHotKey(nullptr, 1);
      return write_answer(out, "free=" + std::to_string(registered ? 1 : 0) + "\n") ? 0 : 3;
    }
    if (!write_answer(out, "held=" + std::to_string(registered ? 1 : 0) + "\n")) return 3;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    }
    return 0;
  }
  if (what == L"count" && argc >= 4) return count_processes(out, argv[3]);
  if (what == L"post-during-run" && argc >= 5) {
    return post_during_run(out, static_cast<UINT>(std::wcstoul(argv[3], nullptr, 16)),
                           static_cast<WPARAM>(std::wcstoull(argv[4], nullptr, 10)));
  }
  if (what == L"palette") return write_answer(out, palette_report()) ? 0 : 3;
  if (what == L"overlay") return watch_overlay(out);
  if (what == L"box") return write_answer(out, box_report()) ? 0 : 3;
  if (what == L"menu") return write_answer(out, menu_report()) ? 0 : 3;
  if (what == L"tray") return write_answer(out, tray_report()) ? 0 : 3;
  if (what == L"untray") return untray(out);
  if (what == L"post-named" && argc >= 4) {
    HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
    const UINT message = RegisterWindowMessageW(argv[3]);
    const BOOL posted = palette && message != 0 && PostMessageW(palette, message, 0, 0);
    return write_answer(out, "posted=" + std::to_string(posted ? 1 : 0) + "\n") ? 0 : 3;
  }
  if (what == L"broadcast-named" && argc >= 4) {
    const UINT message = RegisterWindowMessageW(argv[3]);
    const BOOL sent = message != 0 && SendNotifyMessageW(HWND_BROADCAST, message, 0, 0);
    return write_answer(out, "sent=" + std::to_string(sent ? 1 : 0) + "\n") ? 0 : 3;
  }
  return 2;
}
