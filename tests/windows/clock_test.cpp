// The clock's sleep on Windows waits on a high-resolution timer of the sleeping thread: it lasts
// at least the time asked (a relative due time of the wrong sign would be a time long past, and
// the wait would end at once), returns at once for none, and keeps one timer per thread, which
// ends with its thread.
#include "windows/win32.h"

#include "base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace pm {
namespace {

using namespace std::chrono_literals;

[[nodiscard]] DWORD handle_count() {
  DWORD count = 0;
  EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &count));
  return count;
}

TEST(ClockSleep, LastsAtLeastTheTimeAskedAndNothingForNone) {
  Clock& clock = monotonic_clock();
  for (const Clock::Duration d : {Clock::Duration{1ms}, Clock::Duration{15ms}}) {
    const Clock::TimePoint before = clock.now();
    clock.sleep(d);
    EXPECT_GE(clock.now() - before, d);
  }
  // Neither waits for anything; a hang here ends the test by its time limit.
  clock.sleep(Clock::Duration::zero());
  clock.sleep(-1ms);
}

TEST(ClockSleep, KeepsOneTimerPerThreadAndClosesItWithTheThread) {
  Clock& clock = monotonic_clock();
  clock.sleep(1ms);
  const DWORD once = handle_count();
  for (int i = 0; i < 20; ++i) clock.sleep(1ms);
  EXPECT_EQ(handle_count(), once);

  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 5; ++j) clock.sleep(1ms);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(handle_count(), once);
}

}  // namespace
}  // namespace pm
