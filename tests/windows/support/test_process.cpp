#include "windows/win32.h"

#include "windows/support/test_process.h"

#include <utility>

namespace pm::win::test {

namespace {

// Also bounds each wait on a watched handle, so a condition is tried again about this often.
constexpr DWORD POLL_MS = 5;
// A limit, because the destructor runs this wait too and must not hang the test run.
constexpr DWORD END_WAIT_MS = 10000;

}  // namespace

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
std::expected<TestProcess, std::string> TestProcess::start(std::wstring command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return std::unexpected("cannot start the program: error " + std::to_string(GetLastError()));
  CloseHandle(info.hThread);
  return TestProcess(UniqueHandle(info.hProcess), info.dwProcessId);
}

TestProcess& TestProcess::operator=(TestProcess&& other) noexcept {
  if (this != &other) {
    // The process held so far must end before its handle is overwritten; a self-move skips this,
    // or it would kill its own process.
    end();
    process_ = std::move(other.process_);
    pid_ = std::exchange(other.pid_, 0);
  }
  return *this;
}

bool TestProcess::running() const noexcept {
  // A zero timeout only asks: a process handle is signalled once the process has ended, so
  // WAIT_TIMEOUT means it still runs.
  return process_.valid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

HWND TestProcess::find_window(const wchar_t* window_class) const {
  struct Search {
    DWORD pid;
    const wchar_t* window_class;
    HWND found;
  } search{pid_, window_class, nullptr};
  if (!process_.valid()) return nullptr;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != s->pid || !IsWindowVisible(w) || GetWindow(w, GW_OWNER) != nullptr)
          return TRUE;
        if (s->window_class != nullptr) {
          wchar_t name[256] = {};
          GetClassNameW(w, name, 256);
          if (lstrcmpW(name, s->window_class) != 0) return TRUE;
        }
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND TestProcess::wait_for_window(const wchar_t* window_class,
                                  std::chrono::milliseconds limit) const {
  if (!process_.valid()) return nullptr;
  HWND found = nullptr;
  const auto seen = [&] { return (found = find_window(window_class)) != nullptr; };
  return wait_until(seen, limit, process_.get()) ? found : nullptr;
}

void TestProcess::end() noexcept {
  if (!process_.valid()) return;
  TerminateProcess(process_.get(), 1);
  // TerminateProcess only starts the ending, so the wait comes before the handle is given up.
  WaitForSingleObject(process_.get(), END_WAIT_MS);
  process_.reset();
  pid_ = 0;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                HANDLE watched) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Tested before the deadline, so even a limit of zero gives the condition one try.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (watched != nullptr) {
      if (WaitForSingleObject(watched, POLL_MS) == WAIT_OBJECT_0) return condition();
    } else {
      Sleep(POLL_MS);
    }
  }
}

}  // namespace pm::win::test
