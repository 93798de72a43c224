// The status window on real windows under Wine: it lets every click through and never takes the
// activation, and show_status puts each message at the bottom of the primary monitor's work area
// with its curved corners, replacing the one before.
#include "windows/win32.h"

#include "windows/ui/status_window.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/messages.h"
#include "windows/ui/ui_session.h"
#include "windows/ui/view_state.h"
#include "windows/ui/window_setup.h"

namespace pm::win {
namespace {

// Extended styles for the test's window: above others, see-through to the mouse, never activated
// by a click and without a taskbar button.
inline constexpr DWORD STATUS_EX_STYLE =
    WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;

class StatusWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    static const ATOM atom = register_window_class(STATUS_CLASS, status_proc, nullptr);
    ASSERT_NE(atom, 0);
    ui.palette.reset(create_window(L"STATIC", "timer owner", 0, WS_POPUP, nullptr, 0));
    ui.status_window.reset(
        create_window(STATUS_CLASS, "Pellmoran status", STATUS_EX_STYLE, WS_POPUP, nullptr, 0));
    ASSERT_NE(ui.palette.get(), nullptr);
    ASSERT_NE(ui.status_window.get(), nullptr);
    SetLayeredWindowAttributes(ui.status_window.get(), 0, 250, LWA_ALPHA);
  }
  void TearDown() override {
    KillTimer(ui.palette.get(), TIMER_STATUS);
    ui.close_windows();
    view_state() = ViewState{};
  }

  [[nodiscard]] std::wstring text() const {
    wchar_t buffer[256] = {};
    GetWindowTextW(ui.status_window.get(), buffer, 256);
    return buffer;
  }

  UiSession ui;
};

TEST_F(StatusWindow, NeverTakesAClickOrTheActivation) {
  EXPECT_EQ(SendMessageW(ui.status_window.get(), WM_NCHITTEST, 0, MAKELPARAM(10, 10)),
            HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(ui.status_window.get(), WM_MOUSEACTIVATE,
                         reinterpret_cast<WPARAM>(ui.status_window.get()), MAKELPARAM(HTCLIENT, 0)),
            MA_NOACTIVATE);
  EXPECT_EQ(SendMessageW(ui.status_window.get(), WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(StatusWindow, EachMessageReplacesTheOneBeforeAtTheBottomOfTheWorkArea) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT& work = info.rcWork;
  // Wine reports 96 DPI for every monitor.
  const int left = work.left + (work.right - work.left - 496) / 2;
  const RECT expected{left, work.bottom - 40 - 52, left + 496, work.bottom - 40};

  show_status(ui, "First message", true);
  EXPECT_EQ(text(), L"First message");
  EXPECT_TRUE(view_state().status_urgent);
  show_status(ui, "Second", false);
  EXPECT_EQ(text(), L"Second");
  EXPECT_EQ(view_state().status_text, "Second");
  EXPECT_FALSE(view_state().status_urgent);
  EXPECT_EQ(view_state().status_dpi, 96U);

  EXPECT_TRUE(IsWindowVisible(ui.status_window.get()));
  EXPECT_NE(GetForegroundWindow(), ui.status_window.get());
  RECT r{};
  GetWindowRect(ui.status_window.get(), &r);
  EXPECT_EQ(r.left, expected.left);
  EXPECT_EQ(r.top, expected.top);
  EXPECT_EQ(r.right, expected.right);
  EXPECT_EQ(r.bottom, expected.bottom);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(ui.status_window.get(), region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 248, 0));
  EXPECT_TRUE(PtInRegion(region, 0, 26));
  DeleteObject(region);
}

}  // namespace
}  // namespace pm::win
