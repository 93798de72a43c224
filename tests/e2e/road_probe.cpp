// The road tests' eyes inside the Wine desktop: what X cannot see of the tray, the target windows
// and the program's processes. Every answer goes to the file OUT as key=value lines (UTF-8):
//   road_probe OUT tray [raise]      the tray window and its icons: icons=N, then icon.K=x,y (the
//                                    centre of each, in screen coordinates) and hit.K=1 when a
//                                    click there reaches the icon; with raise, the tray window is
//                                    put above the other windows first, where the taskbar of
//                                    Windows always is (Wine's stand-alone tray is not)
//   road_probe OUT window CLASS [front]
//                                    the first top-level window of CLASS: found, title, zoomed,
//                                    rect=l,t,r,b, and the foreground window's class; with
//                                    front, the window is put in front first
//   road_probe OUT palette           the palette: visible, text (its edit box), rows (its list)
//   road_probe OUT menus             menus=N, then menu.K=l,t,r,b for each visible popup menu
//   road_probe OUT processes NAME    count=N, then proc.K=pid,parent,working set,peak (bytes)
//                                    for every process with that image name
//   road_probe OUT startup PROFILE EXE [ARG...]
//                                    starts EXE with LOCALAPPDATA=PROFILE and writes, in ms from
//                                    its start, tray_ms (a tray icon more than before) and
//                                    loaded_ms (the history journal in PROFILE\Pellmoran pruned,
//                                    which the executor does right after the first Loaded); it
//                                    leaves the program running and gives up after 60 s
//   road_probe OUT await-resize      puts the clamped fixture in front (armed=1), then writes
//                                    resized=1 once a window action has reached it, 0 after 20 s
//   road_probe OUT redraw CLASS      has the first top-level window of CLASS repaint all of
//                                    itself, its frame and children included (redrawn=1 or 0)
#include "windows/win32.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>

#include "base/wide.h"
#include "probe_files.h"
#include "windows/fixtures/clamped_window.h"

namespace {

using pm::e2e::write_file;

std::string window_text(HWND w) {
  wchar_t text[512] = {};
  GetWindowTextW(w, text, 512);
  return pm::string_from_wide(std::wstring_view(text));
}

// What a control of another process holds now: GetWindowTextW would give the text it was made
// with, not what has been typed since.
std::string sent_text(HWND w) {
  wchar_t text[512] = {};
  SendMessageW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return pm::string_from_wide(std::wstring_view(text));
}

std::string class_of(HWND w) {
  wchar_t name[256] = {};
  if (w != nullptr) GetClassNameW(w, name, 256);
  return pm::string_from_wide(std::wstring_view(name));
}

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

struct Icons {
  int count = 0;
  std::string lines;
};

// Wine's standalone tray shows each icon as a child window of its own.
BOOL CALLBACK add_icon(HWND w, LPARAM data) {
  auto* icons = reinterpret_cast<Icons*>(data);
  if (!IsWindowVisible(w)) return TRUE;
  RECT r{};
  GetWindowRect(w, &r);
  icons->lines += "icon." + std::to_string(icons->count) + "=" +
                  std::to_string((r.left + r.right) / 2) + "," +
                  std::to_string((r.top + r.bottom) / 2) + "\n";
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  icons->lines += "hit." + std::to_string(icons->count) + "=" +
                  std::to_string(WindowFromPoint(centre) == w ? 1 : 0) + "\n";
  ++icons->count;
  return TRUE;
}

std::string tray_report(bool raise) {
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  Icons icons;
  RECT r{};
  if (tray != nullptr && raise) {
    SetWindowPos(tray, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (tray != nullptr) {
    GetWindowRect(tray, &r);
    EnumChildWindows(tray, add_icon, reinterpret_cast<LPARAM>(&icons));
  }
  return "tray=" + std::to_string(tray != nullptr ? 1 : 0) + "\nrect=" + rect_text(r) +
         "\nicons=" + std::to_string(icons.count) + "\n" + icons.lines;
}

std::string window_report(const wchar_t* cls, bool front) {
  HWND w = FindWindowW(cls, nullptr);
  if (w != nullptr && front) SetForegroundWindow(w);
  RECT r{};
  if (w != nullptr) GetWindowRect(w, &r);
  std::string out = "found=" + std::to_string(w != nullptr ? 1 : 0) + "\n";
  out += "title=" + (w != nullptr ? window_text(w) : std::string()) + "\n";
  out += "zoomed=" + std::to_string(w != nullptr && IsZoomed(w) ? 1 : 0) + "\n";
  out += "rect=" + rect_text(r) + "\n";
  out += "foreground=" + class_of(GetForegroundWindow()) + "\n";
  return out;
}

std::string palette_report() {
  HWND palette = FindWindowW(L"Pellmoran.Palette.1", nullptr);
  HWND edit = palette != nullptr ? FindWindowExW(palette, nullptr, L"Edit", nullptr) : nullptr;
  HWND list = palette != nullptr ? FindWindowExW(palette, nullptr, L"ListBox", nullptr) : nullptr;
  const LRESULT rows = list != nullptr ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  std::string out =
      "visible=" + std::to_string(palette != nullptr && IsWindowVisible(palette) ? 1 : 0);
  out += "\ntext=" + (edit != nullptr ? sent_text(edit) : std::string());
  out += "\nrows=" + std::to_string(rows < 0 ? 0 : rows) + "\n";
  return out;
}

struct Menus {
  int count = 0;
  std::string lines;
};

BOOL CALLBACK add_menu(HWND w, LPARAM data) {
  auto* menus = reinterpret_cast<Menus*>(data);
  if (class_of(w) != "#32768" || !IsWindowVisible(w)) return TRUE;
  RECT r{};
  GetWindowRect(w, &r);
  menus->lines += "menu." + std::to_string(menus->count) + "=" + rect_text(r) + "\n";
  ++menus->count;
  return TRUE;
}

std::string menus_report() {
  Menus menus;
  EnumWindows(add_menu, reinterpret_cast<LPARAM>(&menus));
  return "menus=" + std::to_string(menus.count) + "\n" + menus.lines;
}

std::string processes_report(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  std::string lines;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) != 0) continue;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                 entry.th32ProcessID);
    if (process != nullptr) {
      GetProcessMemoryInfo(process, &memory, sizeof memory);
      CloseHandle(process);
    }
    lines += "proc." + std::to_string(count) + "=" + std::to_string(entry.th32ProcessID) + "," +
             std::to_string(entry.th32ParentProcessID) + "," +
             std::to_string(memory.WorkingSetSize) + "," +
             std::to_string(memory.PeakWorkingSetSize) + "\n";
    ++count;
  }
  CloseHandle(snapshot);
  return "count=" + std::to_string(count) + "\n" + lines;
}

[[nodiscard]] int tray_icon_count() {
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  Icons icons;
  if (tray != nullptr) EnumChildWindows(tray, add_icon, reinterpret_cast<LPARAM>(&icons));
  return icons.count;
}

[[nodiscard]] long long file_size_or_none(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int startup(const std::wstring& out, int argc, wchar_t** argv) {
  const std::wstring journal = std::wstring(argv[3]) + L"\\Pellmoran\\history.jsonl";
  const long long seeded = file_size_or_none(journal);
  const int icons_before = tray_icon_count();
  SetEnvironmentVariableW(L"LOCALAPPDATA", argv[3]);
  std::wstring command = L"\"" + std::wstring(argv[4]) + L"\"";
  for (int i = 5; i < argc; ++i) command += L" " + std::wstring(argv[i]);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER frequency{}, begun{}, now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begun);
  if (!CreateProcessW(argv[4], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return 1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  double tray_ms = -1;
  double loaded_ms = -1;
  const auto elapsed_ms = [&] {
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - begun.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
  };
  while ((tray_ms < 0 || loaded_ms < 0) && elapsed_ms() < 60000) {
    if (tray_ms < 0 && tray_icon_count() > icons_before) tray_ms = elapsed_ms();
    if (loaded_ms < 0 && file_size_or_none(journal) != seeded) loaded_ms = elapsed_ms();
    Sleep(1);
  }
  const std::string answer =
      "tray_ms=" + std::to_string(tray_ms) + "\nloaded_ms=" + std::to_string(loaded_ms) + "\n";
  return write_file(out, answer) ? 0 : 3;
}

int await_resize(const std::wstring& out) {
  namespace clamped = pm::win::test::clamped;
  HWND fixture = nullptr;
  for (const ULONGLONG give_up = GetTickCount64() + 20000; fixture == nullptr;) {
    fixture = FindWindowW(nullptr, clamped::TITLE);
    if (fixture == nullptr && GetTickCount64() > give_up) return 1;
    if (fixture == nullptr) Sleep(10);
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(fixture, &pid);
  HANDLE resized = OpenEventW(SYNCHRONIZE, FALSE, clamped::resize_event_name(pid).c_str());
  if (resized == nullptr) return 1;
  SetForegroundWindow(fixture);
  if (!write_file(out, "armed=1\n")) return 3;
  const bool reached = WaitForSingleObject(resized, 20000) == WAIT_OBJECT_0;
  CloseHandle(resized);
  return write_file(out, std::string("armed=1\nresized=") + (reached ? "1" : "0") + "\n") ? 0 : 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring out = argv[1];
  const std::wstring what = argv[2];
  std::string answer;
  if (what == L"tray") {
    answer = tray_report(argc >= 4 && std::wstring(argv[3]) == L"raise");
  } else if (what == L"window" && argc >= 4) {
    answer = window_report(argv[3], argc >= 5 && std::wstring(argv[4]) == L"front");
  } else if (what == L"palette") {
    answer = palette_report();
  } else if (what == L"menus") {
    answer = menus_report();
  } else if (what == L"processes" && argc >= 4) {
    answer = processes_report(argv[3]);
    if (answer.empty()) return 1;
  } else if (what == L"startup" && argc >= 5) {
    return startup(out, argc, argv);
  } else if (what == L"await-resize") {
    return await_resize(out);
  } else if (what == L"redraw" && argc >= 4) {
    HWND w = FindWindowW(argv[3], nullptr);
    const bool redrawn = w != nullptr && RedrawWindow(w, nullptr, nullptr,
                                                      RDW_INVALIDATE | RDW_ERASE | RDW_FRAME |
                                                          RDW_ALLCHILDREN | RDW_UPDATENOW) != FALSE;
    answer = "redrawn=" + std::to_string(redrawn ? 1 : 0) + "\n";
  } else {
    return 2;
  }
  return write_file(out, answer) ? 0 : 3;
}
