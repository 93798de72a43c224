// Compiling a rulebook happens at start-up, on every reload and in every worker that loads one:
// the starter rulebook, and the largest rulebook the limits allow (256 rules of 17 phrases, 32
// of them with a pattern, just under 128 KiB) in both text forms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <format>
#include <iostream>
#include <string>

#include "rules/rulebook.h"
#include "rules/starter.h"

namespace {

// Both rulebook writers index these three tables with r % 3, so each needs at least three entries,
// and STEPS and JSON_STEPS must keep the same order for the two text forms to describe the same
// rules.
constexpr std::string_view APPS[] = {"msedge.exe", "explorer.exe", "notepad.exe"};
constexpr std::string_view STEPS[] = {"[snap_left, next_tab, zoom_in, maximize]",
                                      "[snap_right, parent_folder, go_back, restore]",
                                      "[maximize, restore, snap_left, minimize]"};
constexpr std::string_view JSON_STEPS[] = {
    R"(["snap_left", "next_tab", "zoom_in", "maximize"])",
    R"(["snap_right", "parent_folder", "go_back", "restore"])",
    R"(["maximize", "restore", "snap_left", "minimize"])"};

// The numbers come first so that they survive the cut to length: the longest, "Alias 15 of Rule
// 255", takes 20 characters, and below that aliases of different rules could become equal.
std::string alias_text(std::size_t rule, std::size_t alias, std::size_t length) {
  std::string text = std::format("Alias {} of Rule {} ", alias, rule);
  while (text.size() < length) text += "word ";
  // The cut can land just after a space, and the trim then leaves one character less. Alias 3 of
  // rule 12 at length 24 is padded to exactly 24 with a trailing space and comes back as 23.
  text.resize(length);
  while (text.back() == ' ') text.pop_back();
  return text;
}

// The doubled braces are std::format escapes, so the pattern holds {1,3}. It contains no quote or
// backslash, which lets both writers paste it in unescaped, and the rule number at its end makes
// each pattern different.
std::string pattern_text(std::size_t rule) {
  return std::format("(?:zoom|scale|size) (?:in|out|up|down) (?:by )?[0-9]{{1,3}}(?: percent)? {}",
                     rule);
}

std::string yaml_rulebook(std::size_t alias_length) {
  std::string text = "version: 1\npalette: Ctrl+Alt+Space\nretention_days: 30\nrules:\n";
  for (std::size_t r = 0; r < 256; ++r) {
    // The single quotes keep the outer spaces of the phrase, which a plain YAML scalar would lose.
    text +=
        std::format("  - id: rule-{}\n    trigger:\n      exact: '  Exact  Phrase {} '\n", r, r);
    text += "      aliases: [";
    for (std::size_t a = 0; a < 16; ++a) {
      if (a != 0) text += ", ";
      text += alias_text(r, a, alias_length);
    }
    text += "]\n";
    if (r % 8 == 0) text += std::format("      regex: '{}'\n", pattern_text(r));
    text += std::format("      sequence: [Step, {}, now]\n", r);
    text += std::format("    when: {{app: {}}}\n", APPS[r % 3]);
    text += std::format("    steps: {}\n", STEPS[r % 3]);
  }
  return text;
}

std::string json_rulebook(std::size_t alias_length) {
  std::string text =
      R"({"version": 1, "palette": "Ctrl+Alt+Space", "retention_days": 30, "rules": [)";
  for (std::size_t r = 0; r < 256; ++r) {
    if (r != 0) text += ",";
    text += std::format(
        "\n{{\"id\": \"rule-{}\", \"trigger\": {{\"exact\": \"  Exact  Phrase {} \", \"aliases\": "
        "[",
        r, r);
    for (std::size_t a = 0; a < 16; ++a) {
      if (a != 0) text += ", ";
      text += "\"" + alias_text(r, a, alias_length) + "\"";
    }
    text += "]";
    if (r % 8 == 0) text += std::format(", \"regex\": \"{}\"", pattern_text(r));
    // The escaped brace after the sequence closes the trigger object; the one after the steps
    // closes the rule.
    text += std::format(", \"sequence\": [\"Step\", \"{}\", \"now\"]}}", r);
    text += std::format(", \"when\": {{\"app\": \"{}\"}}", APPS[r % 3]);
    text += std::format(", \"steps\": {}}}", JSON_STEPS[r % 3]);
  }
  text += "\n]}\n";
  return text;
}

// The longest aliases that keep the text within the size limit.
template <class Make>
std::string largest(Make make) {
  // Going down from 40, the first text that fits has the longest aliases. One step changes 4096
  // aliases at once, so the result may stop a few KiB short of the limit.
  for (std::size_t length = 40; length > 0; --length) {
    std::string text = make(length);
    if (text.size() <= pm::RULEBOOK_MAX_BYTES) return text;
  }
  std::abort();
}

// Built on the first call, before the timed loop of compile starts, and kept until exit, so the
// view that compile receives stays valid.
const std::string& maximal_yaml() {
  static const std::string text = largest(yaml_rulebook);
  return text;
}

const std::string& maximal_json() {
  static const std::string text = largest(json_rulebook);
  return text;
}

void compile(benchmark::State& state, std::string_view text) {
  // This untimed compile turns a bad text into a skipped benchmark and supplies the rule count
  // reported below.
  const auto once = pm::compile_rulebook(text);
  if (!once) {
    state.SkipWithError(once.error().c_str());
    return;
  }
  if (once->rules.size() < 21) std::abort();
  for (auto _ : state) {
    // The book is destroyed within the iteration, so the time includes freeing it.
    auto book = pm::compile_rulebook(text);
    benchmark::DoNotOptimize(book);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["rules"] = static_cast<double>(once->rules.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CompileStarter(benchmark::State& state) { compile(state, pm::STARTER_RULEBOOK); }
void BM_CompileMaximalYaml(benchmark::State& state) { compile(state, maximal_yaml()); }
void BM_CompileMaximalJson(benchmark::State& state) { compile(state, maximal_json()); }

BENCHMARK(BM_CompileStarter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileMaximalYaml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileMaximalJson)->Unit(benchmark::kMillisecond);

}  // namespace
