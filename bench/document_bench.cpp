// Reading a 128 KiB rulebook of the ordinary shape, against the libraries that could have served:
// the YAML reader against libyaml alone (events only) and yaml-cpp (its node tree), the JSON
// reader against nlohmann::json (its DOM). Prints the ratios after the run.
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "least_time.h"
#include "libyaml_events.h"
#include "rules/document.h"

namespace {

// 128 * 1024 bytes. Only the YAML text is measured against it.
constexpr std::size_t RULEBOOK_MAX_BYTES = 131072;

const char* const ACTIONS[] = {"snap_left", "snap_right", "maximize", "restore", "minimize"};

// 256 rules, each with a trigger of 16 aliases, some with an application, filled up to just
// under 128 KiB; the same rulebook in both formats.
struct Rulebooks {
  std::string yaml;
  std::string json;
};

// Builds both texts side by side, one rule at a time, so that they hold the same rules in the same
// order. All content follows from the loop counters, so every run reads the same bytes.
Rulebooks make_rulebooks() {
  Rulebooks r;
  r.yaml =
      "# Rules\nversion: 1\npalette: Ctrl+Space\nretention_days: 7\ncapture_fps: 30\n"
      "exclude: {apps: [], titles: []}\nrules:\n";
  r.json =
      "{\n  \"version\": 1, \"palette\": \"Ctrl+Space\", \"retention_days\": 7, \"capture_fps\": "
      "30,\n"
      "  \"exclude\": {\"apps\": [], \"titles\": []},\n  \"rules\": [\n";
  for (int i = 0; i < 256; ++i) {
    const std::string n = std::to_string(i);
    std::string yaml =
        "  - id: rule." + n + "\n    trigger: {exact: snap window " + n + ", aliases: [";
    // The std::string around the conditional is needed because two literals cannot be joined with
    // +. The separator comes before each rule but the first, so the loop may stop after any rule
    // without leaving a trailing comma in the JSON.
    std::string json = std::string(i ? ",\n" : "") + "    {\"id\": \"rule." + n +
                       "\", \"trigger\": {\"exact\": \"snap window " + n + "\", \"aliases\": [";
    for (int a = 0; a < 16; ++a) {
      // Alias and rule number together make each alias unique: alias 3 of rule 12 is "move the
      // window over to 3 x12".
      const std::string alias = "move the window over to " + std::to_string(a) + " x" + n;
      yaml += (a ? ", " : "") + alias;
      json += std::string(a ? ", " : "") + "\"" + alias + "\"";
    }
    yaml += "]}\n";
    json += "]}";
    // Rules 0, 3, 6 and so on are the ones bound to an application.
    if (i % 3 == 0) {
      yaml += "    when: {app: msedge.exe, window: browser}\n";
      json += ", \"when\": {\"app\": \"msedge.exe\", \"window\": \"browser\"}";
    }
    yaml += "    action: " + std::string(ACTIONS[i % 5]) + "\n";
    json += ", \"action\": \"" + std::string(ACTIONS[i % 5]) + "\"}";
    // Tested before either text grows, so a rule enters both or neither. Filling stops at the
    // first rule that would take the YAML past 131,008 bytes, which can come before the 256th; the
    // 64 bytes are left as slack.
    if (r.yaml.size() + yaml.size() > RULEBOOK_MAX_BYTES - 64) break;
    r.yaml += yaml;
    r.json += json;
  }
  r.json += "\n  ]\n}\n";
  return r;
}

// main calls this before the benchmarks start, so building the texts falls into no measurement.
// The references taken from it stay valid until the program ends.
const Rulebooks& rulebooks() {
  static const Rulebooks r = make_rulebooks();
  return r;
}

void BM_YamlDocument(benchmark::State& state) {
  const std::string& text = rulebooks().yaml;
  for (auto _ : state) {
    auto doc = pm::read_document_yaml(text);
    if (!doc) state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LibyamlEvents(benchmark::State& state) {
  const std::string& text = rulebooks().yaml;
  for (auto _ : state) {
    // Nothing is built from the events, so this is the cost of libyaml's parsing alone. A count of
    // zero means that it refused the text.
    std::size_t events = pm_bench::libyaml_events(text);
    if (events == 0) state.SkipWithError("libyaml failed");
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_YamlCppLoad(benchmark::State& state) {
  const std::string& text = rulebooks().yaml;
  for (auto _ : state) {
    // YAML::Load reports malformed text by throwing, so there is no result to test. The tree is
    // released at the end of each iteration, and that time is counted as well.
    YAML::Node node = YAML::Load(text);
    benchmark::DoNotOptimize(node);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_JsonDocument(benchmark::State& state) {
  const std::string& text = rulebooks().json;
  for (auto _ : state) {
    auto doc = pm::read_document_json(text);
    if (!doc) state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = rulebooks().json;
  for (auto _ : state) {
    // Parsing throws on bad input here too, and freeing the DOM is part of the measured time.
    nlohmann::json dom = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(dom);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// All five keep the default time unit, which the ratios in main depend on, since they divide the
// reported times as they are.
BENCHMARK(BM_YamlDocument)->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_LibyamlEvents)->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_YamlCppLoad)->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_JsonDocument)->ComputeStatistics("min", pm_bench::least);
BENCHMARK(BM_NlohmannParse)->ComputeStatistics("min", pm_bench::least);

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions, compared by their least times, so that the ratios hold on a busy
  // machine.
  pm_bench::initialize(argc, argv, 9);
  const Rulebooks& r = rulebooks();
  std::printf("YAML rulebook %zu bytes, JSON rulebook %zu bytes\n", r.yaml.size(), r.json.size());
  pm_bench::LeastTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("YAML reader / libyaml events", "BM_YamlDocument", "BM_LibyamlEvents",
                       "at most 1.5");
  // From here the other library is on top, so a larger figure favours the reader: 12 ms against 3
  // ms prints 4.00. In the ratio before, with libyaml below, smaller is better.
  reporter.print_ratio("yaml-cpp load / YAML reader", "BM_YamlCppLoad", "BM_YamlDocument",
                       "above 1");
  reporter.print_ratio("nlohmann parse / JSON reader", "BM_NlohmannParse", "BM_JsonDocument",
                       "at least 2");
  benchmark::Shutdown();
  return 0;
}
