#include "base/clock.h"

namespace pm {

Clock::TimePoint MonotonicClock::now() const noexcept { return std::chrono::steady_clock::now(); }

bool MonotonicClock::wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                              Duration d, const std::function<bool()>& ready) {
  // A wake-up that finds ready still false resumes waiting for the rest of d.
  return cv.wait_for(lock, d, ready);
}

Clock& monotonic_clock() noexcept {
  static MonotonicClock clock;
  return clock;
}

}  // namespace pm
