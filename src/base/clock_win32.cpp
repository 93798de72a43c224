// The sleep, the tick count and the wall clock as Windows gives them.
#include <windows.h>

#include <algorithm>
#include <thread>

#include "base/clock.h"
#include "base/unique_resource.h"

namespace pm {

namespace {

struct TimerHandleTraits {
  using Value = HANDLE;
  static HANDLE invalid() noexcept { return nullptr; }
  static void close(HANDLE h) noexcept { CloseHandle(h); }
};

// One waitable timer of the calling thread, closed when the thread ends.
class ThreadTimer {
 public:
  ThreadTimer() noexcept
      : h_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS)) {}

  // False when the system has no such timer or the wait did not happen; nothing was waited then.
  [[nodiscard]] bool wait(Clock::Duration d) const noexcept {
    if (!h_) return false;
    // Relative due times are negative, in 100-nanosecond units; a shorter wait still yields.
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<LONGLONG>(1, static_cast<LONGLONG>(d.count() / 100));
    return SetWaitableTimer(h_.get(), &due, 0, nullptr, nullptr, FALSE) != FALSE &&
           WaitForSingleObject(h_.get(), INFINITE) == WAIT_OBJECT_0;
  }

 private:
  UniqueResource<TimerHandleTraits> h_;
};

}  // namespace

// A plain sleep lasts until the system timer's next tick, 15.6 ms unless some program raised its
// rate, so a 1 ms poll would wait sixteen times as long as it asks. A high-resolution timer keeps
// to the time asked and changes nothing for the rest of the process or the system; where the
// system has none, the plain sleep it is.
void MonotonicClock::sleep(Duration d) {
  if (d > Duration::zero()) {
    thread_local const ThreadTimer timer;
    if (timer.wait(d)) return;
  }
  std::this_thread::sleep_for(d);
}

std::uint64_t MonotonicClock::tick_count() const noexcept { return GetTickCount64(); }

std::uint64_t MonotonicClock::system_time() const noexcept {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace pm
