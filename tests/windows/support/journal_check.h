#pragma once
// One journal line of a real run, compared whole: every field but the four that depend on the
// moment is the one expected, the line is the one compact form the journal writes, and the
// run number, the step's start and the two durations lie within what the run itself spanned.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "audit/record.h"
#include "windows/support/executor_session.h"

namespace pm::win::test {

struct ExpectedStep {
  std::string_view rule;
  std::uint64_t step = 1;
  Action action = Action::snap_left;
  TriggerKind trigger = TriggerKind::Shortcut;
  Outcome outcome = Outcome::verified;
  // Whether the action was accepted, so that dispatch_us is set.
  bool dispatched = true;
};

// The record of `line` when it is the line expected of `run` with the rulebook `book`; else
// what differs.
[[nodiscard]] std::expected<Record, std::string> check_journal_line(std::string_view line,
                                                                    const ExpectedStep& expected,
                                                                    const RunEnd& run,
                                                                    std::uint64_t book);

// The record of a run of one step, whose journal holds exactly the line expected; none, with
// the test failed, otherwise.
[[nodiscard]] std::optional<Record> one_line(const RunEnd& run, const ExpectedStep& expected,
                                             std::uint64_t book);

}  // namespace pm::win::test
