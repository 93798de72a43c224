#include "windows/support/journal_check.h"

#include <gtest/gtest.h>

#include "audit/record_json.h"
#include "execute/run/run_stamps.h"

namespace pm::win::test {

namespace {

// Both bounds are allowed. A value within them adds an empty string, so the results can be joined
// and an empty total means no fault.
std::string range(std::string_view field, std::uint64_t value, std::uint64_t low,
                  std::uint64_t high) {
  if (value >= low && value <= high) return {};
  return std::string(field) + " " + std::to_string(value) + " lies outside " + std::to_string(low) +
         ".." + std::to_string(high) + "; ";
}

}  // namespace

std::expected<Record, std::string> check_journal_line(std::string_view line,
                                                      const ExpectedStep& expected,
                                                      const RunEnd& run, std::uint64_t book) {
  auto read = read_record_json(line);
  if (!read) return std::unexpected("not a record: " + std::string(line));
  const Record& got = *read;

  // Checked first because the wanted record copies dispatch_us from the line, which would hide a
  // missing or unexpected one.
  if (got.dispatch_us.has_value() != expected.dispatched)
    return std::unexpected(std::string(expected.dispatched ? "no" : "a") + " dispatch_us in " +
                           std::string(line));
  // The moment-bound fields are taken from the line, so that the rest compares whole.
  const Record want{
      .unix_seconds = got.unix_seconds,
      .run = got.run,
      .book = book,
      .rule = std::string(expected.rule),
      .step = expected.step,
      .action = expected.action,
      .trigger = expected.trigger,
      .outcome = expected.outcome,
      .dispatch_us = got.dispatch_us,
      .elapsed_us = got.elapsed_us,
  };
  std::string written;
  write_record_json(want, written);
  // Comparing text rather than fields also catches a different field order or spacing.
  if (written != line) return std::unexpected("line " + std::string(line) + "\nwanted " + written);

  // The run number is read once before the first step, and each step begins after it.
  const std::uint64_t run_low = run_number_at(run.filetime_before);
  const std::uint64_t run_high = run_number_at(run.filetime_after);
  const std::uint64_t span = micros_between(run.dispatched_at, run.ended_at);
  std::string faults = range("run", got.run, run_low, run_high) +
                       range("unix_seconds", got.unix_seconds, got.run / 1'000'000,
                             unix_seconds_at_filetime(run.filetime_after)) +
                       range("elapsed_us", got.elapsed_us, 1, span);
  if (got.dispatch_us) faults += range("dispatch_us", *got.dispatch_us, 1, got.elapsed_us);
  if (!faults.empty()) return std::unexpected(faults + "in " + std::string(line));
  return got;
}

std::optional<Record> one_line(const RunEnd& run, const ExpectedStep& expected,
                               std::uint64_t book) {
  if (run.journal.size() != 1) {
    ADD_FAILURE() << run.journal.size() << " journal lines for one step";
    return std::nullopt;
  }
  auto record = check_journal_line(run.journal[0], expected, run, book);
  if (!record) {
    ADD_FAILURE() << record.error();
    return std::nullopt;
  }
  return *record;
}

}  // namespace pm::win::test
