#pragma once
// Time as the deadline loops see it: a monotonic now, a sleep, a timed wait on a condition
// variable, the system's tick count and its wall-clock time. Every wait of the worker client and
// the executor goes through one Clock, so that a fake one that advances on sleep makes those
// loops deterministic in tests.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace pm {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;

  [[nodiscard]] virtual TimePoint now() const noexcept = 0;

  virtual void sleep(Duration d) = 0;

  // Milliseconds since the system started (GetTickCount64 on Windows).
  [[nodiscard]] virtual std::uint64_t tick_count() const noexcept = 0;

  // The wall clock as a FILETIME value: 100-nanosecond intervals since 1601-01-01 UTC, read with
  // the finest resolution the system offers.
  [[nodiscard]] virtual std::uint64_t system_time() const noexcept = 0;

  // Blocks until `ready()` holds or `d` has passed on this clock, whichever comes first, and
  // returns `ready()`. `lock` holds the mutex that guards what `ready` reads, on entry and on
  // return; whoever changes that state notifies `cv` under the same mutex.
  [[nodiscard]] virtual bool wait_for(std::condition_variable& cv,
                                      std::unique_lock<std::mutex>& lock, Duration d,
                                      const std::function<bool()>& ready) = 0;
};

// The system's clocks.
class MonotonicClock final : public Clock {
 public:
  [[nodiscard]] TimePoint now() const noexcept override;
  void sleep(Duration d) override;
  [[nodiscard]] std::uint64_t tick_count() const noexcept override;
  [[nodiscard]] std::uint64_t system_time() const noexcept override;
  [[nodiscard]] bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                              Duration d, const std::function<bool()>& ready) override;
};

// The one real clock of the process; it holds no state, so every thread may use it.
[[nodiscard]] Clock& monotonic_clock() noexcept;

}  // namespace pm
