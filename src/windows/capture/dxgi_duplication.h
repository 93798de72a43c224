#pragma once
// The monitor test's desktop duplication through DXGI: the output that shows the monitor, a
// device on its adapter, the duplication, and one copy texture that frames are copied into on
// the device and never read back from.
#include "windows/win32.h"

#include <expected>
#include <memory>

#include "execute/capture/capture_display_source.h"
#include "execute/job.h"
#include "windows/system_libraries.h"

namespace pm::win {

// Sets up the duplication of the desktop output whose monitor is `monitor`: an output not
// found among the first 16 adapters, a rotated output, or any failing call is the failure with
// the system's code, and so is a missing library or entry point.
[[nodiscard]] std::expected<std::unique_ptr<DisplayDuplication>, CaptureError>
open_display_duplication(MonitorHandle monitor, const Direct3DLibraries& libraries);
[[nodiscard]] std::expected<std::unique_ptr<DisplayDuplication>, CaptureError>
open_display_duplication(MonitorHandle monitor);

}  // namespace pm::win
