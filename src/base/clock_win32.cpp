// The tick count and the wall clock as Windows reads them.
#include <windows.h>

#include "base/clock.h"

namespace pm {

std::uint64_t MonotonicClock::tick_count() const noexcept { return GetTickCount64(); }

std::uint64_t MonotonicClock::system_time() const noexcept {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace pm
