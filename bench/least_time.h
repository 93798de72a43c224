#pragma once
// Benchmarks whose ratios must hold on a busy machine run as interleaved repetitions and are
// compared by their least times: the repetition least disturbed by the rest of the machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pm_bench {

inline double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Keeps each benchmark's least CPU time per iteration (the time of its one run when it runs
// only once), and passes everything on to the console.
class LeastTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.skipped) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        least_times_[name] = run.GetAdjustedCPUTime();
      else if (run.run_type == Run::RT_Iteration && !least_times_.count(name))
        singles_[name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] double seconds(const std::string& name) const {
    if (const auto m = least_times_.find(name); m != least_times_.end()) return m->second;
    const auto s = singles_.find(name);
    return s == singles_.end() ? 0.0 : s->second;
  }
  // "label: 1.23 (goal)" when both sides ran.
  void print_ratio(const char* label, const std::string& ours, const std::string& peer,
                   const char* goal) const {
    const double a = seconds(ours);
    const double b = seconds(peer);
    if (a > 0 && b > 0) std::printf("%s: %.2f (%s)\n", label, a / b, goal);
  }

 private:
  std::map<std::string, double> least_times_;
  std::map<std::string, double> singles_;
};

// Runs every benchmark as `repetitions` interleaved repetitions reporting only their
// aggregates; flags on the command line come after these and override them.
inline void initialize(int argc, char** argv, int repetitions) {
  static std::vector<std::string> owned;
  static std::vector<char*> args;
  owned = {"--benchmark_repetitions=" + std::to_string(repetitions),
           "--benchmark_enable_random_interleaving=true",
           "--benchmark_report_aggregates_only=true"};
  args.assign(argv, argv + argc);
  for (std::size_t i = 0; i < owned.size(); ++i)
    args.insert(args.begin() + 1 + static_cast<std::ptrdiff_t>(i), owned[i].data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

}  // namespace pm_bench
