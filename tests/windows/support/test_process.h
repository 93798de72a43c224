#pragma once
// A program a test starts and must not leave behind: ended and waited for when dropped, and
// waited on with deadlines, never for fixed times.
#include "windows/win32.h"

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <utility>

#include "windows/unique_handle.h"

namespace pm::win::test {

// How long a test waits for a window, a process or a state that should come at once.
inline constexpr std::chrono::milliseconds WAIT_LIMIT{15000};

class TestProcess {
 public:
  // Starts `command_line` (the program's path first, quoted when it holds blanks).
  [[nodiscard]] static std::expected<TestProcess, std::string> start(std::wstring command_line);

  TestProcess(TestProcess&&) noexcept = default;
  TestProcess& operator=(TestProcess&& other) noexcept;
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;
  ~TestProcess() { end(); }

  [[nodiscard]] DWORD pid() const noexcept { return pid_; }
  [[nodiscard]] HANDLE handle() const noexcept { return process_.get(); }
  [[nodiscard]] bool running() const noexcept;

  // Its first visible, unowned top-level window of class `window_class` (of any class when
  // null), as the windows stand now.
  [[nodiscard]] HWND find_window(const wchar_t* window_class) const;

  // The same window, waited for until the deadline; none when the time ran out or the program
  // ended first.
  [[nodiscard]] HWND wait_for_window(const wchar_t* window_class,
                                     std::chrono::milliseconds limit = WAIT_LIMIT) const;

  // Terminates the program, if it still runs, and waits for it to be gone.
  void end() noexcept;

 private:
  TestProcess(UniqueHandle process, DWORD pid) noexcept : process_(std::move(process)), pid_(pid) {}

  UniqueHandle process_;
  DWORD pid_ = 0;
};

// Polls `condition` until it holds or `limit` has passed; whether it held. Between polls the
// thread waits a few milliseconds on `watched` when given (a process whose end ends the wait
// early, with the condition's last answer).
[[nodiscard]] bool wait_until(const std::function<bool()>& condition,
                              std::chrono::milliseconds limit = WAIT_LIMIT,
                              HANDLE watched = nullptr);

}  // namespace pm::win::test
