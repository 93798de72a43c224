#include "windows/win32.h"

#include "windows/capture/capture_tests.h"

#include "execute/capture/capture_display.h"
#include "execute/capture/capture_window.h"
#include "windows/capture/dxgi_duplication.h"
#include "windows/capture/winrt_window_capture.h"

namespace pm::win {

CaptureTests capture_tests() {
  return CaptureTests{
      .display =
          [](ExecutorState& state, CaptureDisplayJob job) {
            test_display_capture(state, job, [](MonitorHandle monitor) {
              return open_display_duplication(monitor);
            });
          },
      .window = [](ExecutorState& state,
                   CaptureWindowJob job) { test_window_capture(state, job, open_window_capture); },
  };
}

}  // namespace pm::win
