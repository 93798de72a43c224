#include "audit/percentiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace pm {
namespace {

TEST(Percentiles, NearestRankPositions) {
  struct Case {
    std::size_t n;
    std::size_t p50, p95, p99;
  };
  const Case cases[] = {
      {1, 0, 0, 0},  {2, 0, 1, 1},    {3, 1, 2, 2},     {4, 1, 3, 3},      {5, 2, 4, 4},
      {10, 4, 9, 9}, {20, 9, 18, 19}, {21, 10, 19, 20}, {100, 49, 94, 98}, {101, 50, 95, 99},
  };
  for (const Case& c : cases) {
    // Distinct times given in reverse, so that each percentile names its sorted position.
    std::vector<DispatchTime> times;
    for (std::size_t i = c.n; i-- > 0;) times.emplace_back(i);
    const Percentiles got = percentiles(times);
    EXPECT_EQ(got, (Percentiles{c.p50, c.p95, c.p99})) << "n = " << c.n;
  }
  EXPECT_EQ(percentile_position(0, 50), std::nullopt);
  EXPECT_EQ(percentile_position(0, 99), std::nullopt);
}

TEST(Percentiles, NoneSortsAfterEveryTime) {
  std::vector<DispatchTime> times = {40, std::nullopt, 10};
  EXPECT_EQ(percentiles(times), (Percentiles{40, std::nullopt, std::nullopt}));
  EXPECT_EQ(times, (std::vector<DispatchTime>{10, 40, std::nullopt}));

  std::vector<DispatchTime> none = {std::nullopt, std::nullopt};
  EXPECT_EQ(percentiles(none), (Percentiles{}));

  std::vector<DispatchTime> empty;
  EXPECT_EQ(percentiles(empty), (Percentiles{}));

  // Fewer than 100 runs: one missing dispatch already shows at p99.
  std::vector<DispatchTime> mostly(99);
  std::iota(mostly.begin(), mostly.end() - 1, std::uint64_t{1});
  mostly.back() = std::nullopt;
  EXPECT_EQ(percentiles(mostly), (Percentiles{50, 95, std::nullopt}));

  // The largest possible time ties with none, and the tie keeps journal order.
  constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
  std::vector<DispatchTime> tie = {std::nullopt, MAX, 7};
  (void)percentiles(tie);
  EXPECT_EQ(tie, (std::vector<DispatchTime>{7, std::nullopt, MAX}));
}

}  // namespace
}  // namespace pm
