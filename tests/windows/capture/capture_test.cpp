// The capture diagnostics on the real system. Through the executor as the desktop program
// starts it, each capture job ends with its one message and command_running cleared; and the
// pieces under it are checked where the system decides: the DXGI set-up finds the monitor's
// output and goes on to the duplication, the window capture joins and leaves the Windows
// Runtime, asks for capture support and for the item's factory, and the Direct3D conversion is
// looked up at run time. Wine carries everything up to the duplication and the capture item;
// there it must end with the failure texts, which is what these runs prove. The counting
// itself is proven through the seam natively.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "execute/capture/capture_texts.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"
#include "rules/exclusions.h"
#include "windows/capture/d3d_device.h"
#include "windows/capture/dxgi_duplication.h"
#include "windows/capture/winrt_window_capture.h"
#include "windows/execute/win32_desktop.h"
#include "windows/support/executor_session.h"
#include "windows/support/real_windows.h"
#include "windows/support/test_programs.h"
#include "windows/support/wine.h"
#include "windows/worker/spawner_win32.h"

namespace pm::win {
namespace {

// Both tests last five seconds where capture works, and end at once where it does not.
constexpr std::chrono::milliseconds CAPTURE_LIMIT{20000};

MonitorHandle primary_monitor() {
  return reinterpret_cast<std::uintptr_t>(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

// Whether the calling thread is in no apartment: only then may it enter a single-threaded one.
bool thread_has_no_apartment() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK;
}

// What a capture job ended with, as the UI sees it.
struct CaptureEnd {
  std::vector<StatusMessage> messages;
  bool running_after_final = true;
};

// Sends the job the way the Options menu does, with command_running set, and waits for its
// message.
std::expected<CaptureEnd, std::string> run_capture(test::ExecutorSession& session, Job job) {
  const std::size_t before = session.status().messages().size();
  process_stop_flags().command_running.set();
  if (!session.send(std::move(job))) return std::unexpected("the executor took no job");
  if (!session.status().wait_for_messages(before + 1, CAPTURE_LIMIT))
    return std::unexpected("no message in time");
  CaptureEnd end;
  end.running_after_final = process_stop_flags().command_running.is_set();
  const std::vector<StatusMessage> all = session.status().messages();
  end.messages.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  return end;
}

class CaptureExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::ExecutorSession::start(workers, workers);
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
  }
  void TearDown() override {
    if (!session) return;
    EXPECT_TRUE(session->shutdown());
    // Every message the thread sent is in by now: one per job, and nothing after the last.
    EXPECT_TRUE(session->status().channel_closed());
    EXPECT_EQ(session->status().messages().size(), jobs);
    session.reset();
  }

  std::expected<CaptureEnd, std::string> run(Job job) {
    ++jobs;
    return run_capture(*session, std::move(job));
  }

  Win32Spawner workers{test::pellmoran_program(), L"--worker"};
  std::unique_ptr<test::ExecutorSession> session;
  std::size_t jobs = 0;
};

// A stop in force when the test ends wins over whatever else it found.
struct StopCase {
  const char* name;
  std::function<void(StopFlags&)> raise;
};
const StopCase STOP_CASES[] = {
    {"no stop", nullptr},
    {"Esc", [](StopFlags& f) { f.stop_requested.set(); }},
    {"a pause", [](StopFlags& f) { f.paused.set(); }},
};

// The test's one message under `stop`, where the system does not carry the capture.
StatusMessage expected_under_wine(const StopCase& stop, std::string_view failure) {
  return {std::string(stop.raise ? CAPTURE_STOPPED : failure), true};
}

TEST_F(CaptureExecutorTest, TheMonitorTestEndsWithOneMessageAfterClearingTheCommand) {
  for (const StopCase& stop : STOP_CASES) {
    SCOPED_TRACE(stop.name);
    StopFlags& flags = process_stop_flags();
    if (stop.raise) stop.raise(flags);
    auto end = run(CaptureDisplayJob{primary_monitor(), 30});
    flags.stop_requested.clear();
    flags.paused.clear();
    ASSERT_TRUE(end) << end.error();
    ASSERT_EQ(end->messages.size(), 1u);
    EXPECT_FALSE(end->running_after_final);
    if (pm::test::under_wine()) {
      // DuplicateOutput is not implemented there.
      EXPECT_EQ(end->messages[0], expected_under_wine(stop, DISPLAY_CAPTURE_UNAVAILABLE));
    } else if (!stop.raise) {
      EXPECT_TRUE(end->messages[0].text.starts_with("DXGI    ")) << end->messages[0].text;
    }
  }
}

TEST_F(CaptureExecutorTest, TheWindowTestEndsWithOneMessageAfterClearingTheCommand) {
  auto notepad = test::TestProcess::start(L"notepad.exe");
  ASSERT_TRUE(notepad) << notepad.error();
  const HWND window = notepad->wait_for_window(L"Notepad");
  ASSERT_NE(window, nullptr);
  for (const StopCase& stop : STOP_CASES) {
    SCOPED_TRACE(stop.name);
    ASSERT_TRUE(test::bring_to_front(window));
    auto target = capture_target(win32_desktop(), reinterpret_cast<std::uintptr_t>(window),
                                 std::make_shared<const Exclusions>());
    ASSERT_TRUE(target) << target.error();
    StopFlags& flags = process_stop_flags();
    if (stop.raise) stop.raise(flags);
    auto end = run(CaptureWindowJob{*target, 60});
    flags.stop_requested.clear();
    flags.paused.clear();
    ASSERT_TRUE(end) << end.error();
    ASSERT_EQ(end->messages.size(), 1u);
    EXPECT_FALSE(end->running_after_final);
    if (pm::test::under_wine()) {
      // GraphicsCaptureSession.IsSupported is false there.
      EXPECT_EQ(end->messages[0], expected_under_wine(stop, WINDOW_CAPTURE_UNAVAILABLE));
    } else if (!stop.raise) {
      EXPECT_TRUE(end->messages[0].text.starts_with("Window capture    /    "))
          << end->messages[0].text;
    }
  }
}

TEST(CaptureSources, TheDxgiSetUpFindsTheMonitorsOutputAndReachesTheDuplication) {
  auto duplication = open_display_duplication(primary_monitor());
  if (pm::test::under_wine()) {
    // Everything before DuplicateOutput works there, the match of the monitor included; a
    // monitor that no output shows is not found at all.
    ASSERT_FALSE(duplication);
    EXPECT_EQ(duplication.error().code, static_cast<std::int32_t>(E_NOTIMPL));
  } else {
    ASSERT_TRUE(duplication) << std::hex << duplication.error().code;
  }
  auto nowhere = open_display_duplication(primary_monitor() + 0x1000);
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().code, static_cast<std::int32_t>(DXGI_ERROR_NOT_FOUND));
}

TEST(CaptureSources, TheDxgiSetUpReleasesWhatItMadeOnEveryAttempt) {
  // The first attempt may load and keep what the graphics stack needs once per process.
  static_cast<void>(open_display_duplication(primary_monitor()));
  DWORD before = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));
  for (int i = 0; i < 8; ++i) static_cast<void>(open_display_duplication(primary_monitor()));
  DWORD after = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
  EXPECT_EQ(after, before);
}

TEST(CaptureSources, TheWindowCaptureLeavesTheRuntimeItJoined) {
  ASSERT_TRUE(thread_has_no_apartment());
  {
    auto runtime = open_window_capture();
    ASSERT_TRUE(runtime) << std::hex << runtime.error().code;
    EXPECT_FALSE(thread_has_no_apartment());
    const bool supported = (*runtime)->capture_supported();
    auto item = (*runtime)->item_for(reinterpret_cast<std::uintptr_t>(GetDesktopWindow()));
    if (pm::test::under_wine()) {
      EXPECT_FALSE(supported);
      // The item's activation factory is not there.
      ASSERT_FALSE(item);
      EXPECT_EQ(item.error().code, static_cast<std::int32_t>(CLASS_E_CLASSNOTAVAILABLE));
    }
  }
  EXPECT_TRUE(thread_has_no_apartment()) << "the Windows Runtime was not left";
}

TEST(CaptureSources, TheRuntimeDeviceIsMadeThroughAConversionLookedUpAtRunTime) {
  auto device = create_d3d_device();
  ASSERT_TRUE(device) << std::hex << device.error();
  ComPtr<IDXGIDevice> dxgi;
  ASSERT_TRUE(SUCCEEDED(device->get()->QueryInterface(__uuidof(IDXGIDevice), dxgi.put_void())));
  auto converted = winrt_device_from_dxgi(dxgi.get());
  if (pm::test::under_wine()) {
    // Wine's d3d11.dll does not export it; the program loads all the same.
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error(), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  } else {
    EXPECT_TRUE(converted) << std::hex << converted.error();
  }
}

}  // namespace
}  // namespace pm::win
