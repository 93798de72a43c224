/*
 * Times lowercasing one short phrase that mixes ASCII, Greek and accented capitals with repeated
 * spaces.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "base/unicode.h"

static void BM_LowercasePhrase(benchmark::State& state) {
  const std::string text = "Snap LEFT  \xCE\x9F\xCE\xA3 Next Tab \xC3\x89T\xC3\x89 zoom In";
  for (auto _ : state) benchmark::DoNotOptimize(pm::to_lower_full(text));
}
BENCHMARK(BM_LowercasePhrase);
