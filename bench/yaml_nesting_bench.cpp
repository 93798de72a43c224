// Refusing rulebooks of deeply nested flow brackets. The parser's cost grows with the square of
// the nesting on one line (a rulebook of 131,018 "[" once took 80 s to be refused); the reader
// stops at the nesting limit, so each of these is refused in a bounded time whatever follows.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "rules/document.h"

namespace {

constexpr std::size_t RULEBOOK_MAX_BYTES = 131072;
constexpr std::size_t BRACKETS = 131000;

// `unit` repeated to `length` bytes.
std::string repeat(std::string_view unit, std::size_t length) {
  std::string out;
  out.reserve(length + unit.size());
  while (out.size() < length) out += unit;
  out.resize(length);
  return out;
}

// A rule of the ordinary shape whose action is the brackets, filling the largest rulebook.
std::string in_action(std::string_view unit) {
  std::string text = "version: 1\nrules:\n  - id: a\n    trigger: {exact: go}\n    action: ";
  text += repeat(unit, RULEBOOK_MAX_BYTES - text.size());
  return text;
}

void refuse(benchmark::State& state, const std::string& text, std::string_view message_start) {
  const auto first = pm::read_document_yaml(text);
  if (first || !first.error().starts_with(message_start)) {
    state.SkipWithError(first ? "the rulebook was read" : first.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto doc = pm::read_document_yaml(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

constexpr std::string_view LIMIT = "recursion limit exceeded";

void BM_NestedSequences(benchmark::State& state) {
  refuse(state, repeat("[", BRACKETS), "invalid type: sequence, expected struct Document");
}
void BM_NestedMappings(benchmark::State& state) {
  refuse(state, repeat("{", BRACKETS), "invalid type: map, expected field identifier");
}
void BM_NestedMixed(benchmark::State& state) {
  refuse(state, repeat("[{", BRACKETS), "invalid type: sequence, expected struct Document");
}
void BM_NestedSequencesInAction(benchmark::State& state) { refuse(state, in_action("["), LIMIT); }
void BM_NestedMappingsInAction(benchmark::State& state) { refuse(state, in_action("{"), LIMIT); }
void BM_NestedMixedInAction(benchmark::State& state) { refuse(state, in_action("[{"), LIMIT); }
void BM_NestedWithBlanksInAction(benchmark::State& state) {
  refuse(state, in_action("[ { "), LIMIT);
}
// Brackets with other text among them: the parser reads at most 1024 characters past the limit.
void BM_NestedWithKeysInAction(benchmark::State& state) { refuse(state, in_action("[a: "), LIMIT); }
void BM_NestedWithWordsInAction(benchmark::State& state) {
  refuse(state, in_action("[a, "), LIMIT);
}
void BM_NestedOnLinesInAction(benchmark::State& state) { refuse(state, in_action("[\n"), LIMIT); }

BENCHMARK(BM_NestedSequences)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedMappings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedSequencesInAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedMappingsInAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedMixedInAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedWithBlanksInAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedWithKeysInAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedWithWordsInAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedOnLinesInAction)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
