// Compiling a rulebook happens at start-up, on every reload and in every worker that loads one:
// the starter rulebook, and the largest rulebook the limits allow (256 rules of 17 phrases, 32
// of them with a pattern, just under 128 KiB) in both text forms, each against its bare reader,
// and the YAML reader against libyaml's events alone. Prints the ratios after the run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <format>
#include <string>

#include "least_time.h"
#include "libyaml_events.h"
#include "rules/document.h"
#include "rules/rulebook.h"
#include "rules/starter.h"

namespace {

// APPS, STEPS and JSON_STEPS are all indexed by r % 3, so their entries must stay in step: rule 1
// gets explorer.exe together with the list that holds parent_folder. JSON_STEPS repeats STEPS in
// the same order, so both text forms give a rule the same steps.
constexpr std::string_view APPS[] = {"msedge.exe", "explorer.exe", "notepad.exe"};
constexpr std::string_view STEPS[] = {"[snap_left, next_tab, zoom_in, maximize]",
                                      "[snap_right, parent_folder, go_back, restore]",
                                      "[maximize, restore, snap_left, minimize]"};
constexpr std::string_view JSON_STEPS[] = {
    R"(["snap_left", "next_tab", "zoom_in", "maximize"])",
    R"(["snap_right", "parent_folder", "go_back", "restore"])",
    R"(["maximize", "restore", "snap_left", "minimize"])"};

// Pads the numbered prefix with "word " and cuts at `length`, so the result has `length`
// characters, or one fewer when the cut falls just after a space: rule 0, alias 0 at 28 gives 27.
// The length must be at least 1, since back() needs a character. The longest prefix, "Alias 15 of
// Rule 255", takes 20 characters; a shorter length cuts into the numbers that tell aliases apart.
std::string alias_text(std::size_t rule, std::size_t alias, std::size_t length) {
  std::string text = std::format("Alias {} of Rule {} ", alias, rule);
  while (text.size() < length) text += "word ";
  text.resize(length);
  while (text.back() == ' ') text.pop_back();
  return text;
}

// The rule number at the end makes each pattern different, so no two rules of one book share a
// pattern. The doubled braces are std::format's escape: rule 8 ends in "[0-9]{1,3}(?: percent)?
// 8". With no quotes or backslashes in it, the same text fits YAML single quotes and a JSON string
// unescaped.
std::string pattern_text(std::size_t rule) {
  return std::format("(?:zoom|scale|size) (?:in|out|up|down) (?:by )?[0-9]{{1,3}}(?: percent)? {}",
                     rule);
}

std::string yaml_rulebook(std::size_t alias_length) {
  std::string text = "version: 1\npalette: Ctrl+Alt+Space\nretention_days: 30\nrules:\n";
  for (std::size_t r = 0; r < 256; ++r) {
    // The quotes keep the outer and doubled spaces of the phrase, which a plain YAML scalar would
    // lose at its ends.
    text +=
        std::format("  - id: rule-{}\n    trigger:\n      exact: '  Exact  Phrase {} '\n", r, r);
    text += "      aliases: [";
    for (std::size_t a = 0; a < 16; ++a) {
      if (a != 0) text += ", ";
      text += alias_text(r, a, alias_length);
    }
    text += "]\n";
    // Rules 0, 8, ... 248 carry a pattern, which makes the 32.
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
    // The comma goes before every rule but the first, so the array has no trailing comma, which
    // JSON forbids.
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
    // The doubled brace here closes the trigger object; the one after the steps closes the rule.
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
  // Counts down, so the first text that fits has the longest aliases. A step of one changes 4,096
  // aliases by about a byte each, so the text can end some 4 KB below the limit.
  for (std::size_t length = 40; length > 0; --length) {
    std::string text = make(length);
    if (text.size() <= pm::RULEBOOK_MAX_BYTES) return text;
  }
  std::abort();
}

// Built on the first call and kept for the whole program, so repetitions share one text, the views
// taken of it stay valid, and the search for the length is over before any timed loop starts.
const std::string& maximal_yaml() {
  static const std::string text = largest(yaml_rulebook);
  return text;
}

// The length is searched for separately here: JSON spends more bytes on quotes, so its aliases may
// be shorter than the YAML ones. Ratios therefore compare times within one format.
const std::string& maximal_json() {
  static const std::string text = largest(json_rulebook);
  return text;
}

// Each iteration's rulebook is gone before the next compiles, so its patterns are built anew:
// a first compile, as at start-up.
void compile(benchmark::State& state, std::string_view text) {
  std::size_t rules = 0;
  {
    // Checks the text once outside the timing. The inner scope destroys this rulebook before the
    // loop; only the rule count leaves it.
    const auto once = pm::compile_rulebook(text);
    if (!once) {
      state.SkipWithError(once.error().c_str());
      return;
    }
    // A compile that dropped rules would look fast, so a text passed here must yield at least 21.
    if (once->rules.size() < 21) std::abort();
    rules = once->rules.size();
  }
  for (auto _ : state) {
    auto book = pm::compile_rulebook(text);
    benchmark::DoNotOptimize(book);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["rules"] = static_cast<double>(rules);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The rulebook in force stays loaded while the same text compiles again: a reload after an
// edit, whose patterns are mostly those in force.
void recompile(benchmark::State& state, std::string_view text) {
  // Held until the function returns, which is the one difference from compile() in what the loop
  // measures.
  const auto in_force = pm::compile_rulebook(text);
  if (!in_force) {
    state.SkipWithError(in_force.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto book = pm::compile_rulebook(text);
    benchmark::DoNotOptimize(book);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <class Read>
void read_only(benchmark::State& state, std::string_view text, Read read) {
  for (auto _ : state) {
    auto doc = read(text);
    // A skipped run is ignored by LeastTimeReporter, so a ratio that needs it is not printed.
    if (!doc) return state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CompileStarter(benchmark::State& state) { compile(state, pm::STARTER_RULEBOOK); }
void BM_CompileMaximalYaml(benchmark::State& state) { compile(state, maximal_yaml()); }
void BM_CompileMaximalJson(benchmark::State& state) { compile(state, maximal_json()); }
void BM_RecompileMaximalYaml(benchmark::State& state) { recompile(state, maximal_yaml()); }
void BM_RecompileMaximalJson(benchmark::State& state) { recompile(state, maximal_json()); }
void BM_ReadMaximalYaml(benchmark::State& state) {
  read_only(state, maximal_yaml(), pm::read_document_yaml);
}
void BM_ReadMaximalJson(benchmark::State& state) {
  read_only(state, maximal_json(), pm::read_document_json);
}
void BM_LibyamlEventsMaximalYaml(benchmark::State& state) {
  const std::string& text = maximal_yaml();
  for (auto _ : state) {
    std::size_t events = pm_bench::libyaml_events(text);
    if (events == 0) return state.SkipWithError("libyaml failed");
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The statistic must be called "min", the name LeastTimeReporter looks for. Times are kept in each
// benchmark's own unit, so both sides of a ratio need the same one; the starter can use
// microseconds because it enters no ratio.
BENCHMARK(BM_CompileStarter)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_CompileMaximalYaml)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_CompileMaximalJson)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_RecompileMaximalYaml)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_RecompileMaximalJson)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_ReadMaximalYaml)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_ReadMaximalJson)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_LibyamlEventsMaximalYaml)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", pm_bench::least);

}  // namespace

int main(int argc, char** argv) {
  pm_bench::initialize(argc, argv, 5);
  pm_bench::LeastTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Ratios can be read only after the run has filled the reporter. The names must match the
  // benchmark functions exactly, or nothing is printed. Each figure is the first time over the
  // second, so 6 ms over 4 ms prints 1.50; the goal is only shown beside it and does not affect
  // the exit code.
  reporter.print_ratio("YAML compile / YAML reader (maximal, first)", "BM_CompileMaximalYaml",
                       "BM_ReadMaximalYaml", "at most 2");
  reporter.print_ratio("YAML compile / YAML reader (maximal, patterns in force)",
                       "BM_RecompileMaximalYaml", "BM_ReadMaximalYaml", "at most 2");
  reporter.print_ratio("JSON compile / JSON reader (maximal, first)", "BM_CompileMaximalJson",
                       "BM_ReadMaximalJson", "printed");
  reporter.print_ratio("JSON compile / JSON reader (maximal, patterns in force)",
                       "BM_RecompileMaximalJson", "BM_ReadMaximalJson", "at most 2");
  reporter.print_ratio("YAML reader / libyaml events (maximal)", "BM_ReadMaximalYaml",
                       "BM_LibyamlEventsMaximalYaml", "at most 1.3");
  benchmark::Shutdown();
  return 0;
}
