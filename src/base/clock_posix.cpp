// The tick count and the wall clock over POSIX clocks, in the units Windows gives them.
#include <time.h>

#include <thread>

#include "base/clock.h"
#include "base/filetime.h"

namespace pm {

void MonotonicClock::sleep(Duration d) { std::this_thread::sleep_for(d); }

std::uint64_t MonotonicClock::tick_count() const noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::uint64_t MonotonicClock::system_time() const noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Before 1601 cannot be written as a FILETIME; 0 stands before 1970 like any such time.
  const auto intervals = static_cast<__int128>(ts.tv_sec) * FILETIME_PER_SECOND + ts.tv_nsec / 100 +
                         static_cast<__int128>(UNIX_EPOCH_FILETIME);
  return intervals < 0 ? 0 : static_cast<std::uint64_t>(intervals);
}

}  // namespace pm
