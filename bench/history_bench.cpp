// Reading a year of heavy use back: a journal of 400,000 records. `jq -c .` over the same file
// is the yardstick (it must be on the PATH; its benchmark is skipped otherwise).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "audit/history.h"
#include "audit/record_json.h"

namespace {

namespace fs = std::filesystem;

// A multiple of both 4 and 1,000, so the journal ends on a complete run: 100,000 runs under 400
// rulebook values.
constexpr std::size_t RECORDS = 400'000;

const char* const RULES[] = {"edge.next-tab", "edge.previous-tab", "window.left",
                             "window.right",  "window.maximize",   "explorer.parent",
                             "edge.zoom-in",  "edge.address-bar",  "explorer.search"};

// Owns a temporary folder with the generated journal: the constructor writes it and the destructor
// deletes it. Pass it by reference, because a copy's destructor would remove the folder while the
// original is still in use.
struct Journal {
  fs::path folder;
  std::uint64_t bytes = 0;

  Journal() {
    folder =
        fs::temp_directory_path() / ("pm-history-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    // The fixed seed gives the same records on every run; only the folder name is random, so that
    // two runs at once do not collide.
    std::mt19937_64 random(42);
    std::string text;
    std::uint64_t now = 1'700'000'000;
    std::uint64_t run = 0;
    std::uint64_t book = 0;
    for (std::size_t i = 0; i < RECORDS; ++i) {
      pm::Record r;
      // Runs of four steps, a few seconds apart, each run under one rulebook, which is edited
      // every 250 runs.
      r.step = 1 + i % 4;
      // 1,000 records are 250 runs of four, so the value changes only where a run begins.
      if (i % 1000 == 0) book = random();
      // Taken before the clock moves on and kept for the next three steps. The first run lies
      // between 1700000000000000 and 1700000000999999; the random microseconds tell apart runs
      // that start within the same second.
      if (r.step == 1) run = now * 1'000'000 + random() % 1'000'000;
      // Adds 0 to 79 seconds, so the times never go backwards.
      now += random() % 80;
      r.unix_seconds = now;
      r.run = run;
      r.book = book;
      r.rule = RULES[random() % std::size(RULES)];
      r.action = static_cast<pm::Action>(random() % pm::ACTION_COUNT);
      r.trigger = random() % 3 ? pm::TriggerKind::Palette : pm::TriggerKind::Shortcut;
      r.outcome = random() % 10 ? pm::Outcome::verified : static_cast<pm::Outcome>(random() % 5);
      // About one record in twenty is left without a dispatch time. Each pass starts from a new
      // Record, so no value carries over from the one before.
      if (random() % 20) r.dispatch_us = 100 + random() % 50'000;
      r.elapsed_us = 200 + random() % 1'300'000;
      pm::write_record_json(r, text);
      text += '\n';
    }
    // Binary mode keeps each newline a single byte, so `bytes` matches the file. The stream closes
    // when the constructor ends, before any benchmark opens the journal.
    std::ofstream out(pm::history_path(folder.string()), std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    bytes = text.size();
  }
  ~Journal() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

// Built on first use, so a run filtered down to the single-line benchmarks writes no journal. The
// folder is removed when statics are destroyed at normal exit.
const Journal& journal() {
  static const Journal j;
  return j;
}

void BM_LoadHistory(benchmark::State& state) {
  const Journal& j = journal();
  const std::string folder = j.folder.string();
  for (auto _ : state) {
    auto records = pm::load_history(folder);
    // A loader that lost records would look faster, so anything but the full count voids the run.
    if (!records || records->size() != RECORDS) {
      state.SkipWithError("the journal did not load whole");
      return;
    }
    benchmark::DoNotOptimize(records->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * j.bytes));
  state.counters["records"] = RECORDS;
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines alone, through the same reader and file, to tell the reading from the parsing.
void BM_HistoryLines(benchmark::State& state) {
  const Journal& j = journal();
  const std::string path = pm::history_path(j.folder.string());
  for (auto _ : state) {
    // Opened anew in each iteration, because the reader runs to the end of the file. The lambda
    // refers to `file`, which therefore has to outlive the reader.
    auto file = pm::File::open_read(path);
    if (!file) return state.SkipWithError("the journal did not open");
    pm::HistoryLineReader reader([&file](std::span<char> buffer) { return file->read(buffer); });
    std::size_t lines = 0;
    while (auto line = reader.next_line()) lines += line->size() != 0;
    if (lines != RECORDS) return state.SkipWithError("the journal did not read whole");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * j.bytes));
}
BENCHMARK(BM_HistoryLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// One line, to tell the JSON work from the file and the list.
void BM_ReadRecordLine(benchmark::State& state) {
  // The book value is above 9223372036854775807, the largest signed 64-bit integer, so the line
  // also needs full unsigned parsing.
  const std::string line =
      R"({"unix_seconds":1700000000,"run":1700000000123456,"book":12345678901234567890,)"
      R"("rule":"edge.previous-tab","step":1,"action":"previous_tab","trigger":"palette",)"
      R"("outcome":"verified","dispatch_us":18342,"elapsed_us":412345})";
  for (auto _ : state) {
    auto record = pm::read_record_json(line);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ReadRecordLine);

// The same line through the general reader alone, which every line took before the short road.
void BM_ReadRecordLineGeneral(benchmark::State& state) {
  std::string line;
  pm::Record r;
  r.unix_seconds = 1700000000;
  r.run = 1700000000123456;
  r.book = 12345678901234567890u;
  r.rule = "edge.previous-tab";
  r.step = 1;
  r.action = pm::Action::previous_tab;
  r.dispatch_us = 18342;
  r.elapsed_us = 412345;
  // The writer builds the line before the loop, so only reading is timed.
  pm::write_record_json(r, line);
  for (auto _ : state) {
    auto record = pm::read_record_json_general(line);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ReadRecordLineGeneral);

// The whole process: start, parse, print compactly to nowhere.
void BM_JqCompact(benchmark::State& state) {
  const Journal& j = journal();
  // The single quotes keep a path with spaces in one piece for the shell. Standard output is
  // redirected first, so 2>&1 sends errors to the same place.
  const std::string command =
      "jq -c . '" + pm::history_path(j.folder.string()) + "' >/dev/null 2>&1";
  // Probed before the loop, so a machine without jq gets a skip with a clear reason.
  if (std::system("jq --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("jq is not installed");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("jq failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * j.bytes));
}
// The work happens in a child process, which this process's CPU time leaves out, so real time is
// the figure to use. The iteration count is fixed because each pass is a whole run over the
// journal.
BENCHMARK(BM_JqCompact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The checker as a whole process over the same journal, printing to nowhere.
void run_checker_command(benchmark::State& state, const char* command_word) {
  const Journal& j = journal();
  // PELLMORAN_CHECK supplies the command's path as a string, and command_word selects what it does
  // with the journal's folder. Unlike jq, it gets the folder and not the file.
  const std::string command = std::string("'") + PELLMORAN_CHECK + "' " + command_word + " '" +
                              j.folder.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("pellmoran-check failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * j.bytes));
}

void BM_CheckerTimings(benchmark::State& state) { run_checker_command(state, "timings"); }
BENCHMARK(BM_CheckerTimings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CheckerHistory(benchmark::State& state) { run_checker_command(state, "history"); }
BENCHMARK(BM_CheckerHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
