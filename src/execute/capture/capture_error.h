#pragma once
// Why a capture test failed: the system's error code, kept for whoever debugs the test; the user
// is only ever shown one of the failure texts.
#include <cstdint>

namespace pm {

// E_FAIL, for failures that the test itself decides (a changed target, a bad rectangle).
inline constexpr std::int32_t CAPTURE_E_FAIL = static_cast<std::int32_t>(0x80004005u);

struct CaptureError {
  std::int32_t code = CAPTURE_E_FAIL;
  friend bool operator==(const CaptureError&, const CaptureError&) = default;
};

}  // namespace pm
