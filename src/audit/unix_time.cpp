#include "audit/unix_time.h"

namespace pm {

// The standard clock reads the system's precise wall time on both targets.
std::uint64_t now_unix_seconds() noexcept {
  return unix_seconds_at(std::chrono::system_clock::now());
}

}  // namespace pm
