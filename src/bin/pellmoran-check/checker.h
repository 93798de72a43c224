#pragma once
// The checker's commands over the rule library: list a rulebook, dry-run a route, print and
// search the history journal, and print first-step timing percentiles as CSV.
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace pm {

inline constexpr std::string_view CHECKER_USAGE =
    "pellmoran-check [RULEBOOK|-] [APP.EXE COMMAND]\n"
    "pellmoran-check history DIRECTORY [SEARCH]\n"
    "pellmoran-check timings DIRECTORY";

inline constexpr std::size_t RULEBOOK_CAP = 131072;

// Where the commands print; `write` reports whether every byte went out.
class CheckerOutput {
 public:
  virtual ~CheckerOutput() = default;
  [[nodiscard]] virtual bool write(std::string_view bytes) = 0;
  // Pushes out what `write` buffered; false when that fails.
  [[nodiscard]] virtual bool flush() { return true; }
};

// Runs the command that `args` (the program's name excluded) selects; success, or the one
// message that checker_main writes to standard error.
[[nodiscard]] std::expected<void, std::string> run_checker(std::span<const std::string> args,
                                                           CheckerOutput& out);

// The program: runs the command, writes a failure and a line feed to `err`; status 0 or 1.
[[nodiscard]] int checker_main(std::span<const std::string> args, CheckerOutput& out,
                               CheckerOutput& err);

}  // namespace pm
