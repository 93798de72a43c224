#pragma once
// The one window placement the executor remembers: the normal position of the window it last
// maximized, so that a later restore of that same window can be verified against where the
// window was, rather than against what the system reports while it is maximized.
#include <cstdint>

#include "execute/desktop.h"

namespace pm {

struct PlacementMemory {
  WindowHandle hwnd = 0;
  std::uint32_t pid = 0;
  std::uint64_t process_created = 0;  // so that a new process with a reused id is not taken for it
  Rect normal_rect;                   // rcNormalPosition just before the maximize
  friend bool operator==(const PlacementMemory&, const PlacementMemory&) = default;
};

}  // namespace pm
