#pragma once
// The browser fixture as a test drives it: started from its installed copy, so that its image
// path is the browser's, with its window and parts found and waited for.
//
//   auto browser = BrowserFixture::start();          // 4 tabs, "Tab 1 - Fixture" selected
//   ASSERT_TRUE(browser) << browser.error();
//   ASSERT_TRUE(browser->bring_to_front());           // foreground, focus on the page
//   ... browser->handle(), browser->pid() name the target of an Observe or a Run ...
//   ASSERT_TRUE(browser->wait_for_title(browser::title_for(1)));
//
// The program is ended when the fixture is dropped.
#include "windows/win32.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "windows/fixtures/browser_layout.h"
#include "windows/support/test_process.h"

namespace pm::win::test {

// Long enough for a program's first start in a fresh Wine session.
inline constexpr std::chrono::milliseconds FIXTURE_START_LIMIT{30000};
// Long enough for the fixture to take in a key or a focus change.
inline constexpr std::chrono::milliseconds FIXTURE_CHANGE_LIMIT{5000};

class BrowserFixture {
 public:
  // Starts the installed copy with `tabs` tabs (2 to browser::MAX_TABS) and waits for its
  // window. With `retitle_after` (up to browser::MAX_RETITLE_MS) the title follows a tab switch
  // that much later instead of at once.
  [[nodiscard]] static std::expected<BrowserFixture, std::string> start(
      unsigned tabs = browser::DEFAULT_TABS,
      std::chrono::milliseconds retitle_after = std::chrono::milliseconds{0});

  [[nodiscard]] HWND window() const noexcept { return window_; }
  [[nodiscard]] DWORD pid() const noexcept { return process_.pid(); }
  // The window's handle as the worker protocol carries it.
  [[nodiscard]] std::uint64_t handle() const noexcept {
    return reinterpret_cast<std::uintptr_t>(window_);
  }
  [[nodiscard]] unsigned tab_count() const noexcept { return tabs_count_; }
  [[nodiscard]] HWND tabs() const noexcept { return tabs_; }
  [[nodiscard]] HWND address() const noexcept { return address_; }
  [[nodiscard]] HWND page() const noexcept { return page_; }

  [[nodiscard]] std::wstring title() const;
  // The focus window of the fixture's thread.
  [[nodiscard]] HWND focus() const;
  [[nodiscard]] bool wait_for_title(const std::wstring& title,
                                    std::chrono::milliseconds limit = FIXTURE_CHANGE_LIMIT) const;
  [[nodiscard]] bool wait_for_focus(HWND focus,
                                    std::chrono::milliseconds limit = FIXTURE_CHANGE_LIMIT) const;
  // Makes the window the foreground window and waits until it is, with the focus in it.
  [[nodiscard]] bool bring_to_front(std::chrono::milliseconds limit = FIXTURE_CHANGE_LIMIT) const;

 private:
  BrowserFixture(TestProcess process, HWND window, unsigned tabs) noexcept;

  TestProcess process_;
  HWND window_ = nullptr;
  unsigned tabs_count_ = 0;
  HWND tabs_ = nullptr;
  HWND address_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace pm::win::test
