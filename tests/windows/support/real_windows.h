#pragma once
// Real windows for the target tests: programs started and ended by the test (Notepad, the
// fixture program), windows found by process and class, the foreground moved and awaited, and a
// window of the test's own process served by a thread of its own. Every wait polls a condition
// against a deadline.
#include "windows/win32.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "execute/desktop.h"
#include "windows/unique_handle.h"

namespace pm::win::test {

using namespace std::chrono_literals;

inline constexpr auto WAIT_LIMIT = 15s;

template <class F>
[[nodiscard]] bool wait_until(F&& condition, std::chrono::milliseconds limit = WAIT_LIMIT) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(5);
  }
}

inline WindowHandle handle_of(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// The folder of the test program, where the build puts the fixture program too.
inline std::wstring own_folder() {
  std::wstring path(1024, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// A program started by the test and ended with it.
class Program {
 public:
  explicit Program(std::wstring command_line) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &si, &pi)) {
      process_.reset(pi.hProcess);
      thread_.reset(pi.hThread);
      pid_ = pi.dwProcessId;
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() { end(); }

  [[nodiscard]] bool started() const noexcept { return process_.valid(); }
  [[nodiscard]] std::uint32_t pid() const noexcept { return pid_; }

  // Ends the process and waits until it has gone.
  void end() {
    if (!process_.valid()) return;
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 10000);
    process_.reset();
    thread_.reset();
  }

  // The first visible top-level window of this process with class `cls` and no owner.
  [[nodiscard]] HWND find_window(const wchar_t* cls) const {
    struct Search {
      DWORD pid;
      const wchar_t* cls;
      HWND found;
    } search{pid_, cls, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          wchar_t name[256]{};
          GetClassNameW(w, name, 256);
          if (pid == s->pid && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == nullptr &&
              std::wstring_view(name) == s->cls) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  [[nodiscard]] HWND wait_for_window(const wchar_t* cls) const {
    HWND found = nullptr;
    (void)wait_until([&] { return (found = find_window(cls)) != nullptr; });
    return found;
  }

 private:
  UniqueHandle process_;
  UniqueHandle thread_;
  std::uint32_t pid_ = 0;
};

inline std::wstring fixture_command(const wchar_t* mode) {
  return L"\"" + own_folder() + L"target_fixture.exe\" " + mode;
}

// Moves the foreground to `w` and waits until the system reports it there.
[[nodiscard]] inline bool bring_to_front(HWND w) {
  return wait_until([w] {
    if (GetForegroundWindow() == w) return true;
    SetForegroundWindow(w);
    return false;
  });
}

// A plain top-level window of the test's own process, served by its own thread.
class OwnWindow {
 public:
  OwnWindow() {
    auto window = created_.get_future();
    thread_ = std::thread([&created = created_] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(w, m, wp, lp);
      };
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Pellmoran.OwnTestWindow.1";
      RegisterClassW(&wc);
      HWND w = CreateWindowExW(0, wc.lpszClassName, L"Pellmoran own window",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 300, 300, 200, nullptr,
                               nullptr, wc.hInstance, nullptr);
      created.set_value(w);
      if (w == nullptr) return;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    hwnd_ = window.get();
  }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  ~OwnWindow() {
    if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  [[nodiscard]] HWND hwnd() const noexcept { return hwnd_; }

 private:
  // A member, so that it outlives the other thread's use of it.
  std::promise<HWND> created_;
  std::thread thread_;
  HWND hwnd_ = nullptr;
};

}  // namespace pm::win::test
