// Reading a 128 KiB rulebook of the ordinary shape, against the libraries that could have served:
// the YAML reader against libyaml alone (events only) and yaml-cpp (its node tree), the JSON
// reader against nlohmann::json (its DOM). Prints the ratios after the run.
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>
#include <yaml.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rules/document.h"

namespace {

// A separate constant from pm::RULEBOOK_MAX_BYTES, which compile_bench.cpp uses; changing one does
// not change the other.
constexpr std::size_t RULEBOOK_MAX_BYTES = 131072;

const char* const ACTIONS[] = {"snap_left", "snap_right", "maximize", "restore", "minimize"};

// 256 rules, each with a trigger of 16 aliases, some with an application, filled up to just
// under 128 KiB; the same rulebook in both formats.
struct Rulebooks {
  std::string yaml;
  std::string json;
};

Rulebooks make_rulebooks() {
  Rulebooks r;
  r.yaml =
      "# Rules\nversion: 1\npalette: Ctrl+Space\nretention_days: 7\ncapture_fps: 30\n"
      "exclude: {apps: [], titles: []}\nrules:\n";
  r.json =
      "{\n  \"version\": 1, \"palette\": \"Ctrl+Space\", \"retention_days\": 7, \"capture_fps\": "
      "30,\n"
      "  \"exclude\": {\"apps\": [], \"titles\": []},\n  \"rules\": [\n";
  // Each pass builds one rule in both formats from the same numbers and appends the two together,
  // so the texts always hold the same rules.
  for (int i = 0; i < 256; ++i) {
    const std::string n = std::to_string(i);
    std::string yaml =
        "  - id: rule." + n + "\n    trigger: {exact: snap window " + n + ", aliases: [";
    // The comma goes in front of every rule but the first, so the list stays valid JSON wherever
    // the loop stops.
    std::string json = std::string(i ? ",\n" : "") + "    {\"id\": \"rule." + n +
                       "\", \"trigger\": {\"exact\": \"snap window " + n + "\", \"aliases\": [";
    for (int a = 0; a < 16; ++a) {
      const std::string alias = "move the window over to " + std::to_string(a) + " x" + n;
      yaml += (a ? ", " : "") + alias;
      // The std::string is needed here: without it two character pointers would be added, which
      // does not compile. The YAML line above gets by because alias is already a string.
      json += std::string(a ? ", " : "") + "\"" + alias + "\"";
    }
    yaml += "]}\n";
    json += "]}";
    if (i % 3 == 0) {
      yaml += "    when: {app: msedge.exe, window: browser}\n";
      json += ", \"when\": {\"app\": \"msedge.exe\", \"window\": \"browser\"}";
    }
    yaml += "    action: " + std::string(ACTIONS[i % 5]) + "\n";
    json += ", \"action\": \"" + std::string(ACTIONS[i % 5]) + "\"}";
    // Tested before either text grows, so no rule lands in only one of them. Only the YAML size
    // counts; the JSON follows rule for rule, whatever its own size. A rule takes roughly 600
    // bytes, so this ends the loop before 256 rules.
    if (r.yaml.size() + yaml.size() > RULEBOOK_MAX_BYTES - 64) break;
    r.yaml += yaml;
    r.json += json;
  }
  r.json += "\n  ]\n}\n";
  return r;
}

const Rulebooks& rulebooks() {
  // main asks for the texts before it runs the benchmarks, so building them falls outside every
  // measurement.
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
    yaml_parser_t parser;
    // The parser is set up and deleted in every iteration, so its own allocations count, as they
    // do for the readers it is compared with.
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    std::size_t events = 0;
    for (;;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) {
        state.SkipWithError("libyaml failed");
        break;
      }
      // The type has to be read first, because yaml_event_delete clears the event. The stream end
      // is the last event, and it is counted too.
      const bool end = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
      ++events;
      if (end) break;
    }
    yaml_parser_delete(&parser);
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_YamlCppLoad(benchmark::State& state) {
  const std::string& text = rulebooks().yaml;
  for (auto _ : state) {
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
    // A parse error is thrown rather than reported through state, and nothing here catches it; the
    // same goes for YAML::Load above.
    nlohmann::json dom = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(dom);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The least time of the repetitions is the one least disturbed by the rest of the machine.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The name "min" is what RatioReporter::ReportRuns looks for among the aggregates; renaming it in
// one place only would lose the figures for the ratios.
BENCHMARK(BM_YamlDocument)->ComputeStatistics("min", least);
BENCHMARK(BM_LibyamlEvents)->ComputeStatistics("min", least);
BENCHMARK(BM_YamlCppLoad)->ComputeStatistics("min", least);
BENCHMARK(BM_JsonDocument)->ComputeStatistics("min", least);
BENCHMARK(BM_NlohmannParse)->ComputeStatistics("min", least);

// Keeps each benchmark's least CPU time per iteration for the ratios (the time of its one run
// when it runs only once).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.skipped) continue;
      // The bare function name, without suffixes for repetitions or statistics, so that main can
      // look it up as written in the source.
      const std::string name = run.run_name.function_name;
      // The adjusted time is per iteration and in the benchmark's time unit. The unit cancels in a
      // ratio only while the compared benchmarks share it.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        least_times[name] = run.GetAdjustedCPUTime();
      else if (run.run_type == Run::RT_Iteration && !least_times.count(name))
        singles[name] = run.GetAdjustedCPUTime();
    }
    // The base class prints the usual table; without this call the run would show only the ratios.
    ConsoleReporter::ReportRuns(runs);
  }
  // Prefers the minimum over the repetitions, then the single run. A benchmark that was filtered
  // out or skipped gives 0, which main takes as a sign to leave out its ratio.
  [[nodiscard]] double seconds(const std::string& name) const {
    if (const auto m = least_times.find(name); m != least_times.end()) return m->second;
    const auto s = singles.find(name);
    return s == singles.end() ? 0.0 : s->second;
  }
  std::map<std::string, double> least_times;
  std::map<std::string, double> singles;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions, compared by their least_times, so that the ratios hold on a busy
  // machine; flags on the command line come after these and override them.
  std::vector<char*> args(argv, argv + argc);
  // Writable arrays, since argv entries are char* and not const; they live until main returns.
  char repetitions[] = "--benchmark_repetitions=9";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  // Index 1 is just behind the program name, which must stay first.
  args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
  int count = static_cast<int>(args.size());
  // Initialize removes the flags it recognises from the array and lowers count to match.
  benchmark::Initialize(&count, args.data());
  const Rulebooks& r = rulebooks();
  std::printf("YAML rulebook %zu bytes, JSON rulebook %zu bytes\n", r.yaml.size(), r.json.size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double yaml = reporter.seconds("BM_YamlDocument");
  const double libyaml = reporter.seconds("BM_LibyamlEvents");
  const double yaml_cpp = reporter.seconds("BM_YamlCppLoad");
  const double json = reporter.seconds("BM_JsonDocument");
  const double nlohmann = reporter.seconds("BM_NlohmannParse");
  // Here the reader is the numerator, so lower is better: 3 ms against 2 ms prints 1.50. The two
  // ratios below put the library on top, so higher is better.
  if (yaml > 0 && libyaml > 0)
    std::printf("YAML reader / libyaml events: %.2f (at most 1.5)\n", yaml / libyaml);
  if (yaml > 0 && yaml_cpp > 0)
    std::printf("yaml-cpp load / YAML reader: %.2f (above 1)\n", yaml_cpp / yaml);
  if (json > 0 && nlohmann > 0)
    std::printf("nlohmann parse / JSON reader: %.2f (at least 2)\n", nlohmann / json);
  benchmark::Shutdown();
  // The bounds are only printed next to the ratios; missing one does not change the exit code.
  return 0;
}
