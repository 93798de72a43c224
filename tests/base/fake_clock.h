#pragma once
// A clock for tests whose time moves only when someone waits or sleeps on it, by exactly the
// time waited. Work of other threads that a test expects to finish before time moves on (a pipe
// thread handing on a reply) is awaited first, in real time, through an idle probe that the
// test supplies; actions scheduled with `at` run when time passes their moment, so that a test
// can raise a flag or deliver a late reply at an exact instant of the wait.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "base/clock.h"

namespace pm::test {

class FakeClock final : public Clock {
 public:
  // Far from the clock's origin, so that nothing mistakes the start for a special value.
  static constexpr TimePoint START = TimePoint{} + std::chrono::hours{1000};

  [[nodiscard]] TimePoint now() const noexcept override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void sleep(Duration d) override {
    const SleepScope scope;
    settle([] { return false; });
    advance(d);
  }

  // Whether the calling thread is inside sleep(), where it waits for no one: an idle probe may
  // then count as idle another thread whose work could only matter to a waiter (a pipe thread
  // still handing on a reply that was already taken).
  [[nodiscard]] static bool sleeping() noexcept { return sleeping_flag(); }

  // Both move with fake time from values a test may set.
  [[nodiscard]] std::uint64_t tick_count() const noexcept override {
    std::lock_guard lock(mutex_);
    return tick_at_start_ +
           static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(now_ - START).count());
  }
  [[nodiscard]] std::uint64_t system_time() const noexcept override {
    std::lock_guard lock(mutex_);
    return system_time_at_start_ +
           static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(now_ - START).count() / 100);
  }
  // The tick count and the FILETIME value that stand at START.
  void set_tick_at_start(std::uint64_t ticks) {
    std::lock_guard lock(mutex_);
    tick_at_start_ = ticks;
  }
  void set_system_time_at_start(std::uint64_t filetime) {
    std::lock_guard lock(mutex_);
    system_time_at_start_ = filetime;
  }

  [[nodiscard]] bool wait_for(std::condition_variable&, std::unique_lock<std::mutex>& lock,
                              Duration d, const std::function<bool()>& ready) override {
    if (settle_locked(lock, ready)) return true;
    lock.unlock();
    advance(d);
    lock.lock();
    // What the moments passed set in motion (a late reply) arrives within this wait.
    return settle_locked(lock, ready);
  }

  // Runs `action` on the waiting thread once time reaches `when` (at once if it has).
  void at(TimePoint when, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    scheduled_.emplace(when, std::move(action));
  }

  // Tells whether the other threads of the test have nothing more to do until time moves.
  void set_idle_probe(std::function<bool()> idle) {
    std::lock_guard lock(mutex_);
    idle_ = std::move(idle);
  }

  [[nodiscard]] Duration elapsed() const { return now() - START; }

 private:
  static bool& sleeping_flag() noexcept {
    static thread_local bool flag = false;
    return flag;
  }
  struct SleepScope {
    SleepScope() noexcept { sleeping_flag() = true; }
    ~SleepScope() { sleeping_flag() = false; }
    SleepScope(const SleepScope&) = delete;
    SleepScope& operator=(const SleepScope&) = delete;
  };

  // Real-time wait for the probe; a test whose threads never settle fails here, not by hanging.
  bool settle_locked(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds{30};
    for (;;) {
      if (ready()) return true;
      if (probe_idle()) return ready();
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
      if (std::chrono::steady_clock::now() > give_up) {
        std::fprintf(stderr, "FakeClock: the test's threads never became idle\n");
        std::abort();
      }
    }
  }

  void settle(const std::function<bool()>& ready) {
    std::mutex m;
    std::unique_lock lock(m);
    settle_locked(lock, ready);
  }

  bool probe_idle() {
    std::function<bool()> idle;
    {
      std::lock_guard lock(mutex_);
      idle = idle_;
    }
    return !idle || idle();
  }

  void advance(Duration d) {
    std::unique_lock lock(mutex_);
    const TimePoint target = now_ + d;
    while (!scheduled_.empty() && scheduled_.begin()->first <= target) {
      auto node = scheduled_.extract(scheduled_.begin());
      now_ = std::max(now_, node.key());
      lock.unlock();
      node.mapped()();
      lock.lock();
    }
    now_ = target;
  }

  mutable std::mutex mutex_;
  TimePoint now_ = START;
  std::uint64_t tick_at_start_ = 3'600'000;
  // 2026-01-01 00:00 UTC.
  std::uint64_t system_time_at_start_ = 134'116'992'000'000'000ULL;
  std::multimap<TimePoint, std::function<void()>> scheduled_;
  std::function<bool()> idle_;
};

}  // namespace pm::test
