#pragma once
// What the capture diagnostics tell the user: one message per test, never an error code.
#include <cstdint>
#include <format>
#include <string>
#include <string_view>

namespace pm {

// Either test, whenever the stop test holds at its end; it wins over a failure.
inline constexpr std::string_view CAPTURE_STOPPED = "Capture stopped";
// The monitor test failed or saw no frame.
inline constexpr std::string_view DISPLAY_CAPTURE_UNAVAILABLE =
    "Capture unavailable on this display";
// The window test could not even start the Windows Runtime on the executor thread.
inline constexpr std::string_view WINDOWS_CAPTURE_UNAVAILABLE = "Windows capture is unavailable";
// The window test failed, saw no frame, or the target stopped being what it was.
inline constexpr std::string_view WINDOW_CAPTURE_UNAVAILABLE =
    "Capture unavailable or target changed";

[[nodiscard]] inline std::string display_capture_text(std::uint32_t frames, std::uint32_t regions,
                                                      std::uint32_t skipped) {
  return std::format("DXGI    {} frames, {} regions, {} skipped", frames, regions, skipped);
}

[[nodiscard]] inline std::string window_capture_text(std::uint32_t frames) {
  return std::format("Window capture    /    {} frames", frames);
}

}  // namespace pm
