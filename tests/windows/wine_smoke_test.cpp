// The Windows test harness: a real window on the test display, and the token facts that later
// target checks depend on.
#include "windows/win32.h"

#include <gtest/gtest.h>

namespace {

LRESULT CALLBACK probe_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(w, m, wp, lp);
}

TEST(WineSmoke, CreatesAndFindsAWindow) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = probe_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Pellmoran.SmokeProbe.1";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"smoke probe", WS_OVERLAPPEDWINDOW, 10, 10, 200,
                           100, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FindWindowW(L"Pellmoran.SmokeProbe.1", L"smoke probe"), w);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(FindWindowW(L"Pellmoran.SmokeProbe.1", nullptr), nullptr);
}

TEST(WineSmoke, ReadsTokenElevation) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  ASSERT_TRUE(ok);
  // Wine reports every process as elevated; Windows does not for an ordinary start. Record it.
  RecordProperty("token_is_elevated", static_cast<int>(elevation.TokenIsElevated));
  std::printf("token elevated: %lu\n", elevation.TokenIsElevated);
  EXPECT_EQ(size, sizeof elevation);
}

}  // namespace
