/*
 * Launches the installed browser program, waits for its window and looks up its three child
 * controls by id. The title and focus are read from the live window at each call, and the waits
 * poll those readings until they match or the limit passes. The handles are looked up once, at the
 * start.
 */
#include "windows/win32.h"

#include "windows/support/browser_fixture.h"

#include <filesystem>
#include <string>
#include <utility>

#include "base/wide.h"
#include "windows/support/test_programs.h"

namespace pm::win::test {

namespace {

// GetGUIThreadInfo fails unless cbSize is set first. Null means either that the call failed or
// that no window of the thread has the focus.
[[nodiscard]] HWND thread_focus(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace

// GetDlgItem gives null for a missing control; the constructor lets that through and start()
// refuses it.
BrowserFixture::BrowserFixture(TestProcess process, HWND window, unsigned tabs) noexcept
    : process_(std::move(process)),
      window_(window),
      tabs_count_(tabs),
      tabs_(GetDlgItem(window, browser::TABS_ID)),
      address_(GetDlgItem(window, browser::ADDRESS_ID)),
      page_(GetDlgItem(window, browser::PAGE_ID)) {}

std::expected<BrowserFixture, std::string> BrowserFixture::start(
    unsigned tabs, std::chrono::milliseconds retitle_after) {
  if (tabs < 2 || tabs > browser::MAX_TABS)
    return std::unexpected("the browser fixture shows 2 to " + std::to_string(browser::MAX_TABS) +
                           " tabs");
  if (retitle_after.count() < 0 || retitle_after.count() > browser::MAX_RETITLE_MS)
    return std::unexpected("the browser fixture retitles itself at most " +
                           std::to_string(browser::MAX_RETITLE_MS) + " ms after a switch");
  const std::wstring program = installed_browser_program();
  std::error_code error;
  // The error_code overload reports an unreadable path as false instead of throwing.
  if (!std::filesystem::is_regular_file(program, error))
    return std::unexpected("the browser fixture is not installed at " +
                           string_from_wide(std::wstring_view(program)));
  // The quotes keep a path with spaces in one piece. Four tabs and a 250 ms delay give: "path"
  // --tabs 4 --retitle-ms 250.
  std::wstring command = L"\"" + program + L"\" --tabs " + std::to_wstring(tabs);
  if (retitle_after.count() > 0)
    command += L" --retitle-ms " + std::to_wstring(retitle_after.count());
  auto process = TestProcess::start(command);
  if (!process) return std::unexpected(process.error());
  HWND window = process->wait_for_window(browser::WINDOW_CLASS, FIXTURE_START_LIMIT);
  if (window == nullptr) return std::unexpected("the browser fixture showed no window");
  // The fixture owns the process from here, so the return below for missing parts also ends the
  // program.
  BrowserFixture fixture(std::move(*process), window, tabs);
  if (fixture.tabs_ == nullptr || fixture.address_ == nullptr || fixture.page_ == nullptr)
    return std::unexpected("the browser fixture's window lacks its parts");
  return fixture;
}

std::wstring BrowserFixture::title() const {
  // Room for 255 characters and the terminator; a longer title is cut. The resize keeps the copied
  // length, which is 0 on failure.
  std::wstring text(256, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
  return text;
}

HWND BrowserFixture::focus() const { return thread_focus(window_); }

bool BrowserFixture::wait_for_title(const std::wstring& title,
                                    std::chrono::milliseconds limit) const {
  return wait_until([&] { return this->title() == title; }, limit, process_.handle());
}

bool BrowserFixture::wait_for_focus(HWND wanted, std::chrono::milliseconds limit) const {
  return wait_until([&] { return focus() == wanted; }, limit, process_.handle());
}

bool BrowserFixture::bring_to_front(std::chrono::milliseconds limit) const {
  SetForegroundWindow(window_);
  return wait_until(
      [&] {
        // Being in the foreground is not enough: keys go to the focus window, so that must be this
        // window or a descendant.
        if (GetForegroundWindow() != window_) return false;
        HWND f = focus();
        return f != nullptr && (f == window_ || IsChild(window_, f));
      },
      limit, process_.handle());
}

}  // namespace pm::win::test
