#pragma once
// The window test's capture through Windows.Graphics.Capture: the Windows Runtime joined on the
// executor thread for one test, the capture item of the target window, and a free-threaded
// frame pool with its session over a device of the default adapter.
#include "windows/win32.h"

#include <expected>
#include <memory>

#include "execute/capture/capture_window_source.h"

namespace pm::win {

// RoInitialize in the multithreaded apartment; the runtime is left again (RoUninitialize)
// when the result is dropped, which must come after everything it handed out.
[[nodiscard]] std::expected<std::unique_ptr<WindowCaptureRuntime>, CaptureError>
open_window_capture();

}  // namespace pm::win
