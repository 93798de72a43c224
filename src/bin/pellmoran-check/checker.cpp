/*
 * Runs one checker command and turns its outcome into an exit status. The arguments select a
 * rulebook listing, a dry run of one command, or a report over the journal; each prints through a
 * Printer that remembers a failed write. A command returns either success or a single message,
 * which checker_main sends to the error output. The journal reports gather text in a string and
 * hand it over in chunks, with the rest printed after the loop.
 */
#include "bin/pellmoran-check/checker.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "audit/history.h"
#include "audit/percentiles.h"
#include "audit/record.h"
#include "base/escape.h"
#include "base/file.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "policy/action_text.h"
#include "rules/exclusions.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/shortcut.h"
#include "rules/starter.h"
#include "rules/suggest.h"

namespace pm {
namespace {

using Result = std::expected<void, std::string>;

// Writes fail quietly into a flag, so a command's logic stays linear; the flag becomes the
// command's result at the end.
class Printer {
 public:
  explicit Printer(CheckerOutput& out) : out_(out) {}
  // After the first failed write, later text is dropped, so the output never resumes after a gap.
  void print(std::string_view text) {
    if (ok_) ok_ = out_.write(text);
  }
  void line(std::string_view text) {
    print(text);
    print("\n");
  }
  [[nodiscard]] Result result() const {
    if (ok_) return {};
    return std::unexpected(std::string("failed to write to standard output"));
  }

 private:
  CheckerOutput& out_;
  bool ok_ = true;
};

// The journal commands print hundreds of thousands of lines; handing them over in chunks of this
// size keeps the writes few.
constexpr std::size_t PRINT_CHUNK = 64 * 1024;

// Prints only once a full chunk has gathered, so the caller must print what is left when its loop
// ends.
void print_chunked(Printer& p, std::string& pending) {
  if (pending.size() < PRINT_CHUNK) return;
  p.print(pending);
  pending.clear();
}

// Counts code points, not bytes, so that columns line up for non-ASCII text. An invalid sequence
// counts as one, and since a decoded length is at least 1 the loop ends.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0, pos = 0;
  while (pos < text.size()) {
    pos += decode_utf8(text, pos).length;
    ++n;
  }
  return n;
}

// Pads on the right with blanks to `width` characters; a longer text stays whole.
void pad_to(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  const std::size_t n = char_count(text);
  if (n < width) out.append(width - n, ' ');
}

std::string describe_route_outcome(const RouteOutcome& r) {
  std::string name(route_kind_name(r.kind));
  // The rule index is shown only for a unique route, the one case in which this code uses it.
  if (r.is_unique()) name += "(" + std::to_string(r.rule) + ")";
  return name;
}

std::string_view describe_trigger_kind(TriggerKind k) {
  return k == TriggerKind::Palette ? "Palette" : "Shortcut";
}

// Compiles the text, then lists its rules or dry-runs one command. args[0] is the rulebook
// argument, args[1] the application, and the rest the command. With fewer than three arguments it
// lists, so an application without a command gives the list too.
Result rulebook_command(std::string_view text, std::span<const std::string> args, Printer& p) {
  auto compiled = compile_rulebook(text);
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  const Rulebook& book = *compiled;
  p.line(std::to_string(book.rules.size()) + " enabled rules | " + format_key_combo(book.palette) +
         " | offline dry run");
  if (args.size() < 3) {
    for (const CompiledRule& rule : book.rules) {
      std::string row;
      pad_to(row, rule.id, 25);
      // This blank keeps the columns apart even when the id fills or exceeds its 25 characters.
      row += ' ';
      pad_to(row, rule.label, 16);
      row += ' ';
      row += steps_summary(rule.steps);
      p.line(row);
    }
    p.line(CHECKER_USAGE);
    return p.result();
  }
  const std::string& app_name = args[1];
  std::string command = args[2];
  // Rejoins the words with single blanks, so a command need not be quoted: the arguments open and
  // file become "open file".
  for (std::size_t i = 3; i < args.size(); ++i) command += ' ' + args[i];
  // A header line that could not be written ends the command here, before any routing message can
  // hide that failure.
  if (auto r = p.result(); !r) return r;

  // Exclusion is tested before routing, so an excluded application gets neither a route nor
  // suggestions.
  if (exclusions_match_app(*book.exclusions, app_name))
    return std::unexpected(std::string("No action. This application is excluded by the rulebook."));
  // An application name without a kind of its own is routed as Other instead of being refused.
  const AppKind app = app_kind_from_name(app_name).value_or(AppKind::Other);
  const RouteOutcome route = route_command(book, app, command);
  if (route.is_unique()) {
    const CompiledRule& rule = book.rules[route.rule];
    p.line(rule.id + " => " + steps_summary(rule.steps));
    return p.result();
  }
  const std::vector<std::size_t> suggestions = suggest_rules(book, app, command);
  std::string list = "[";
  // At most four suggestions are shown; with none the list prints as [].
  for (std::size_t i = 0; i < suggestions.size() && i < 4; ++i) {
    if (i) list += ", ";
    list += escape_debug(book.rules[suggestions[i]].label);
  }
  list += "]";
  // A command without a unique route counts as a failure, so the program ends with status 1
  // although the header line was already printed.
  return std::unexpected("No action (" + describe_route_outcome(route) + "). Suggestions: " + list);
}

Result history_command(std::span<const std::string> args, Printer& p) {
  if (args.size() < 2) return std::unexpected(std::string("history DIRECTORY [SEARCH]"));
  // The search text and each line are lowercased the same way, which makes the match ignore case.
  const std::string search = to_lower_full(args.size() > 2 ? std::string_view(args[2]) : "");
  auto records = load_history(args[1]);
  if (!records) return std::unexpected(records.error().display());
  std::string out;
  // The extra 512 bytes leave room for the line that carries the text past the chunk size before
  // it is printed.
  out.reserve(PRINT_CHUNK + 512);
  std::string line;
  for (const Record& record : *records) {
    if (search.empty()) {
      write_record_json(record, out);
    } else {
      line.clear();
      write_record_json(record, line);
      // The search runs over the whole JSON line, so it matches field names as well as values.
      if (to_lower_full(line).find(search) == std::string::npos) continue;
      out += line;
    }
    out += '\n';
    print_chunked(p, out);
  }
  p.print(out);
  return p.result();
}

// One CSV row in the making. dispatch gets an entry for each first step, also one without a time,
// so its size is the number of attempts.
struct TimingGroup {
  std::vector<std::optional<std::uint64_t>> dispatch;
  std::uint64_t verified = 0;
};

Result timings_command(std::span<const std::string> args, Printer& p) {
  if (args.size() < 2) return std::unexpected(std::string("timings DIRECTORY"));
  auto records = load_history(args[1]);
  if (!records) return std::unexpected(records.error().display());
  // "Palette" orders before "Shortcut", which byte order gives as well. The rule ids are views
  // of the loaded records, which outlive the groups.
  std::map<std::tuple<std::uint64_t, std::string_view, std::string_view>, TimingGroup> groups;
  for (const Record& r : *records) {
    // Later steps of a command are skipped, so each record counted stands for one attempt.
    if (r.step != 1) continue;
    TimingGroup& g = groups[{r.book, r.rule, describe_trigger_kind(r.trigger)}];
    g.dispatch.push_back(r.dispatch_us);
    if (r.outcome == Outcome::verified) ++g.verified;
  }
  p.line("book,rule,trigger,attempts,first_step_verified,p50_us,p95_us,p99_us");
  std::string out;
  out.reserve(PRINT_CHUNK + 512);
  const auto number = [&out](std::uint64_t v) {
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its
    // error code need not be checked.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
  };
  // Writes the comma first, then the value; a missing percentile becomes a word, so that it cannot
  // be read as zero microseconds.
  const auto field = [&](std::optional<std::uint64_t> v) {
    out += ',';
    if (v)
      number(*v);
    else
      out += "no_dispatch";
  };
  for (auto& [key, g] : groups) {
    const auto [p50, p95, p99] = percentiles(g.dispatch);
    number(std::get<0>(key));
    out += ',';
    out += std::get<1>(key);
    out += ',';
    out += std::get<2>(key);
    out += ',';
    number(g.dispatch.size());
    out += ',';
    number(g.verified);
    field(p50);
    field(p95);
    field(p99);
    out += '\n';
    print_chunked(p, out);
  }
  p.print(out);
  return p.result();
}

}  // namespace

// The fixed words are tested before the argument is taken as a path, so a rulebook file named
// history needs a path such as ./history. No argument and "-" both use the starter rulebook.
Result run_checker(std::span<const std::string> args, CheckerOutput& out) {
  Printer p(out);
  if (args.empty()) return rulebook_command(STARTER_RULEBOOK, args, p);
  const std::string& first = args[0];
  if (first == "-") return rulebook_command(STARTER_RULEBOOK, args, p);
  if (first == "-h" || first == "--help") {
    p.line(CHECKER_USAGE);
    return p.result();
  }
  if (first == "timings") return timings_command(args, p);
  if (first == "history") return history_command(args, p);
  auto text = read_text_capped(first, RULEBOOK_CAP);
  if (!text) return std::unexpected(text.error().display());
  return rulebook_command(*text, args, p);
}

int checker_main(std::span<const std::string> args, CheckerOutput& out, CheckerOutput& err) {
  // Flushing comes before the status is decided, because buffered output may fail only then. A
  // command's own error is kept over a flush failure.
  Result r = run_checker(args, out);
  // Output already printed stays, also when the command then fails.
  if (!out.flush() && r) r = std::unexpected(std::string("failed to write to standard output"));
  if (r) return 0;
  (void)err.write(r.error() + "\n");
  (void)err.flush();
  return 1;
}

}  // namespace pm
