#pragma once
// The capture diagnostics as the executor runs them on its thread: the monitor test over DXGI
// desktop duplication and the window test over Windows.Graphics.Capture.
#include "execute/executor_state.h"

namespace pm::win {

[[nodiscard]] CaptureTests capture_tests();

}  // namespace pm::win
