// Palette suggestions on the largest rulebook the limits allow, one keystroke at a time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/rulebook.h"
#include "rules/suggest.h"

namespace {

constexpr std::array<std::string_view, 48> WORDS = {
    "open",    "close",  "snap",     "move",     "window",  "tab",     "folder",  "page",
    "next",    "prev",   "left",     "right",    "top",     "bottom",  "zoom",    "panel",
    "editor",  "search", "history",  "split",    "focus",   "view",    "pane",    "layout",
    "theme",   "undo",   "maximize", "document", "address", "bar",     "level",   "back",
    "forward", "reset",  "scroll",   "find",     "path",    "quick",   "recent",  "pinned",
    "start",   "end",    "half",     "third",    "corner",  "monitor", "display", "center",
};

// A fixed, well-mixed choice of words, so that every run builds the same rulebook.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

std::string phrase(std::size_t rule, std::size_t k) {
  const std::uint64_t h = mix(rule * 131 + k + 1);
  const std::size_t words = 2 + h % 3;
  std::string out;
  for (std::size_t w = 0; w < words; ++w) {
    if (w > 0) out += ' ';
    out += WORDS[(h >> (8 + 8 * w)) % WORDS.size()];
  }
  return out;
}

// The words of a phrase as a flow sequence.
std::string sequence_words(std::size_t rule) {
  std::string words = phrase(rule, 99);
  for (std::size_t at = words.find(' '); at != std::string::npos; at = words.find(' ', at + 2))
    words.replace(at, 1, ", ");
  return words;
}

// 256 rules of 17 phrases each for any application, a pattern on every eighth rule (32 in
// all) and a sequence on every fifth.
std::string maximal_rulebook_text() {
  std::string text = "version: 1\nrules:\n";
  for (std::size_t r = 0; r < pm::MAX_RULES; ++r) {
    char id[8];
    std::snprintf(id, sizeof id, "r%03zu", r);
    text += "  - {id: ";
    text += id;
    text += ", trigger: {exact: " + phrase(r, 0) + ", aliases: [";
    for (std::size_t k = 1; k <= pm::MAX_ALIASES; ++k) {
      if (k > 1) text += ", ";
      text += phrase(r, k);
    }
    text += "]";
    if (r % 8 == 0) {
      const std::uint64_t h = mix(r + 7);
      text += ", regex: '(?:";
      text += WORDS[h % WORDS.size()];
      text += "|";
      text += WORDS[(h >> 8) % WORDS.size()];
      text += ") (?:tab|pane|view|page) [0-9]{1,3}(?: (?:now|here|again))?'";
    }
    if (r % 5 == 0) text += ", sequence: [" + sequence_words(r) + "]";
    text += "}, action: ";
    text += pm::action_name_view(static_cast<pm::Action>(r % 5));
    text += "}\n";
  }
  return text;
}

const pm::Rulebook& maximal_rulebook() {
  static const pm::Rulebook book = [] {
    const std::string text = maximal_rulebook_text();
    auto compiled = pm::compile_rulebook(text);
    if (!compiled) {
      std::fprintf(stderr, "maximal rulebook does not compile: %s\n", compiled.error().c_str());
      std::abort();
    }
    std::size_t phrases = 0, patterns = 0;
    for (const auto& rule : compiled->rules) {
      phrases += rule.phrases.size();
      patterns += rule.pattern ? 1 : 0;
    }
    std::printf("maximal rulebook: %zu bytes, %zu rules, %zu phrases, %zu patterns\n", text.size(),
                compiled->rules.size(), phrases, patterns);
    return std::move(*compiled);
  }();
  return book;
}

// A 12-character query with a typo, so the later prefixes fall through to the fuzzy test.
constexpr std::string_view QUERY = "focus lyaout";
static_assert(QUERY.size() == 12);

// Each prefix of the query as the palette sees it while it is typed, one key at a time; the
// figure that matters is the slowest keystrokes, so every call is timed on its own.
void BM_SuggestPerKeystroke(benchmark::State& state) {
  const pm::Rulebook& book = maximal_rulebook();
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations) * QUERY.size());
  std::size_t rows = 0;
  for (auto _ : state) {
    for (std::size_t n = 1; n <= QUERY.size(); ++n) {
      const auto start = std::chrono::steady_clock::now();
      const std::vector<std::size_t> out =
          pm::suggest_rules(book, pm::AppKind::Other, QUERY.substr(0, n));
      const auto stop = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(out.data());
      rows += out.size();
      micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
  }
  std::ranges::sort(micros);
  auto nearest_rank = [&](std::size_t p) { return micros[(micros.size() * p + 99) / 100 - 1]; };
  state.counters["p50_us"] = nearest_rank(50);
  state.counters["p99_us"] = nearest_rank(99);
  state.counters["max_us"] = micros.back();
  state.counters["rows_per_key"] = static_cast<double>(rows) / static_cast<double>(micros.size());
  std::printf(
      "suggest_rules per keystroke over %zu keystrokes: p50 %.1f us, p99 %.1f us, max %.1f us\n",
      micros.size(), nearest_rank(50), nearest_rank(99), micros.back());
}
BENCHMARK(BM_SuggestPerKeystroke)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One prefix length per run, for the usual per-call statistics.
void BM_SuggestPrefix(benchmark::State& state) {
  const pm::Rulebook& book = maximal_rulebook();
  const std::string_view query = QUERY.substr(0, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pm::suggest_rules(book, pm::AppKind::Other, query));
}
BENCHMARK(BM_SuggestPrefix)->DenseRange(1, 12)->Unit(benchmark::kMicrosecond);

}  // namespace
