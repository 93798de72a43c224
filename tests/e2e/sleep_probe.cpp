// What a 1 ms poll costs on this system, for the bench's Wine figures: N sleeps of 1 ms through
// the standard library and through the program's own clock, each timed on the steady clock. It
// writes to the file OUT, as key=value lines in microseconds: sleep_for.p50, sleep_for.p95,
// clock.p50 and clock.p95.
//   sleep_probe OUT [N]
#include "windows/win32.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace {

using std::chrono::steady_clock;

template <class Sleep>
std::vector<long long> timed(int n, Sleep sleep) {
  std::vector<long long> us;
  for (int i = 0; i < n; ++i) {
    const auto t0 = steady_clock::now();
    sleep();
    us.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(steady_clock::now() - t0).count());
  }
  std::ranges::sort(us);
  return us;
}

std::string percentiles(const char* name, const std::vector<long long>& us) {
  const auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
  return std::string(name) + ".p50=" + std::to_string(at(0.5)) + "\n" + name +
         ".p95=" + std::to_string(at(0.95)) + "\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const int n = argc >= 3 ? std::max(1, static_cast<int>(std::wcstol(argv[2], nullptr, 10))) : 200;
  constexpr auto POLL = std::chrono::milliseconds{1};
  const auto plain = timed(n, [&] { std::this_thread::sleep_for(POLL); });
  const auto clock = timed(n, [&] { pm::monotonic_clock().sleep(POLL); });
  const std::string answer = percentiles("sleep_for", plain) + percentiles("clock", clock);
  FILE* f = _wfopen(argv[1], L"wb");
  if (f == nullptr) return 3;
  const bool ok = std::fwrite(answer.data(), 1, answer.size(), f) == answer.size();
  return std::fclose(f) == 0 && ok ? 0 : 3;
}
