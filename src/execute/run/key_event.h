#pragma once
// One keyboard event as the chord sender hands it to the system.
#include <cstdint>

namespace pm {

// A key press or release by virtual key, sent with scan code 0, time 0 and no extra
// information; `extended` keys carry KEYEVENTF_EXTENDEDKEY.
struct KeyEvent {
  std::uint16_t virtual_key = 0;
  bool extended = false;
  bool release = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace pm
