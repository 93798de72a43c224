#include "rules/pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/rulebook.h"

namespace pm {

namespace {

// RE2 has one budget for the program and its lazy-DFA caches; two thirds of it go to the
// forward program that whole-text matching uses, which is where the size limit applies.
constexpr std::int64_t PATTERN_MAX_MEM = PATTERN_SIZE_LIMIT + PATTERN_DFA_LIMIT;

// Debian's abseil keeps its own string_view type, so texts cross into RE2 explicitly.
absl::string_view engine_text(std::string_view text) noexcept {
  return absl::string_view(text.data(), text.size());
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Length of a counted repetition "{n}", "{n,}" or "{n,m}" at `pos`, or 0 when the brace is a
// literal (RE2 reads any other "{" as itself).
std::size_t counted_repetition_length(std::string_view s, std::size_t pos) noexcept {
  std::size_t i = pos + 1;
  const std::size_t first_digit = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == first_digit) return 0;
  if (i < s.size() && s[i] == ',') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  if (i >= s.size() || s[i] != '}') return 0;
  return i + 1 - pos;
}

// Position just after an escape that starts with the backslash at `pos`.
std::size_t skip_escape(std::string_view s, std::size_t pos) noexcept {
  std::size_t i = pos + 1;
  if (i >= s.size()) return i;
  const char c = s[i++];
  if (c == 'Q') {
    const std::size_t end = s.find("\\E", i);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  if ((c == 'p' || c == 'P' || c == 'x') && i < s.size() && s[i] == '{') {
    const std::size_t end = s.find('}', i);
    return end == std::string_view::npos ? s.size() : end + 1;
  }
  // Bytes that continue a UTF-8 character are never syntax, so one byte is enough.
  return i;
}

// Position just after the bracketed class that starts at `pos`.
std::size_t skip_class(std::string_view s, std::size_t pos) noexcept {
  std::size_t i = pos + 1;
  if (i < s.size() && s[i] == '^') ++i;
  if (i < s.size() && s[i] == ']') ++i;  // a leading "]" is a member
  while (i < s.size() && s[i] != ']') {
    if (s[i] == '\\') {
      i = skip_escape(s, i);
    } else if (s[i] == '[' && i + 1 < s.size() && s[i + 1] == ':') {
      const std::size_t end = s.find(":]", i + 2);
      i = end == std::string_view::npos ? i + 1 : end + 2;
    } else {
      ++i;
    }
  }
  return std::min(i + 1, s.size());
}

// What follows "(" at `pos`: a flag setting such as "(?i)", which holds nothing, or a group,
// whose body may start behind flags ("(?i:") or a name ("(?P<name>", "(?<name>").
struct GroupOpening {
  bool group;
  std::size_t next;  // after the flag setting, or where the group's body starts
};

GroupOpening group_opening(std::string_view s, std::size_t pos) noexcept {
  std::size_t i = pos + 1;
  if (i >= s.size() || s[i] != '?') return {true, i};
  ++i;
  if (s.substr(i).starts_with("P<") || s.substr(i).starts_with("<")) {
    const std::size_t end = s.find('>', i);
    return {true, end == std::string_view::npos ? s.size() : end + 1};
  }
  while (i < s.size()) {
    const char c = s[i];
    if (c == ')') return {false, i + 1};
    if (c == ':') return {true, i + 1};
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) break;
    ++i;
  }
  // Not a form RE2 knows; it refuses the pattern, so any reading will do.
  return {true, i};
}

// Depths within one group (or the whole pattern): the deepest finished alternative, the
// deepest item of the current one, and the depth of the last item, which a repetition wraps.
struct Level {
  int finished = 0;
  int current = 0;
  int last = 0;
  bool alternation = false;

  [[nodiscard]] int depth() const noexcept {
    const int deepest = std::max(finished, current);
    return alternation ? deepest + 1 : deepest;
  }
  void add_item(int depth) noexcept {
    last = depth;
    current = std::max(current, depth);
  }
};

}  // namespace

int pattern_nesting_depth(std::string_view s) noexcept {
  // Patterns are at most 256 bytes, so the stack is small; it is a vector so that a long
  // text passed by someone else cannot overflow anything.
  std::vector<Level> levels(1);
  std::size_t i = 0;
  while (i < s.size()) {
    Level& level = levels.back();
    const char c = s[i];
    switch (c) {
      case '\\':
        level.add_item(0);
        i = skip_escape(s, i);
        break;
      case '[':
        level.add_item(1);
        i = skip_class(s, i);
        break;
      case '(': {
        const GroupOpening opening = group_opening(s, i);
        if (opening.group) levels.emplace_back();
        i = opening.next;
        break;
      }
      case ')':
        if (levels.size() > 1) {
          const int inner = levels.back().depth();
          levels.pop_back();
          levels.back().add_item(inner + 1);
        }
        ++i;
        break;
      case '|':
        level.finished = std::max(level.finished, level.current);
        level.current = 0;
        level.last = 0;
        level.alternation = true;
        ++i;
        break;
      case '*':
      case '+':
      case '?':
        level.add_item(level.last + 1);
        ++i;
        if (i < s.size() && s[i] == '?') ++i;  // non-greedy marker, not another repetition
        break;
      case '{':
        if (const std::size_t n = counted_repetition_length(s, i); n != 0) {
          level.add_item(level.last + 1);
          i += n;
          if (i < s.size() && s[i] == '?') ++i;
        } else {
          level.add_item(0);
          ++i;
        }
        break;
      default:
        level.add_item(0);
        ++i;
        break;
    }
  }
  // Groups left open are the engine's error to report; close them for the count.
  while (levels.size() > 1) {
    const int inner = levels.back().depth();
    levels.pop_back();
    levels.back().add_item(inner + 1);
  }
  return levels.back().depth();
}

namespace {

// The compiled patterns that some rulebook still holds, by their source text. A desktop compiles
// its rulebooks again at every start and every reload, mostly with the patterns already in force;
// those are found here instead of built again. The table holds no pattern alive: each pattern
// takes its own entry out as it goes.
class PatternTable {
 public:
  // One table for the process, never destroyed, so that a pattern that outlives the statics can
  // still take its entry out.
  [[nodiscard]] static PatternTable& instance() {
    static PatternTable* const table = new PatternTable;
    return *table;
  }

  [[nodiscard]] std::shared_ptr<const re2::RE2> find(std::string_view source) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(source);
    return found == entries_.end() ? nullptr : found->second.lock();
  }

  // Shares `compiled` through the table, or the equal pattern another thread put there first.
  [[nodiscard]] std::shared_ptr<const re2::RE2> add(std::unique_ptr<const re2::RE2> compiled) {
    std::shared_ptr<const re2::RE2> shared(compiled.release(), [](const re2::RE2* pattern) {
      instance().remove_expired(pattern->pattern());
      delete pattern;
    });
    const std::lock_guard lock(mutex_);
    auto [slot, added] = entries_.try_emplace(shared->pattern(), shared);
    if (!added) {
      if (auto live = slot->second.lock()) return live;
      slot->second = shared;
    }
    return shared;
  }

 private:
  PatternTable() = default;

  // The entry may already stand for a newer pattern of the same text, which stays.
  void remove_expired(const std::string& source) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(source);
    if (found != entries_.end() && found->second.expired()) entries_.erase(found);
  }

  struct TextHash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };

  std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<const re2::RE2>, TextHash, std::equal_to<>>
      entries_;
};

}  // namespace

std::expected<std::shared_ptr<const re2::RE2>, std::string> compile_pattern(
    std::string_view source) {
  PatternTable& table = PatternTable::instance();
  // Only patterns that compiled are in the table, so one found there passed every check below.
  if (auto shared = table.find(source)) return shared;
  // RE2 itself accepts any depth; the limit keeps patterns to what a reader can follow and
  // what other engines with a parser limit accept.
  if (pattern_nesting_depth(source) > PATTERN_NEST_LIMIT) {
    return std::unexpected("invalid pattern: nested more than " +
                           std::to_string(PATTERN_NEST_LIMIT) + " levels deep");
  }
  re2::RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(PATTERN_MAX_MEM);
  auto compiled = std::make_unique<const re2::RE2>(engine_text(source), options);
  if (compiled->ok()) return table.add(std::move(compiled));
  if (compiled->error_code() == re2::RE2::ErrorPatternTooLarge) {
    return std::unexpected("invalid pattern: Compiled regex exceeds size limit of " +
                           std::to_string(PATTERN_SIZE_LIMIT) + " bytes.");
  }
  return std::unexpected("invalid pattern: " + compiled->error());
}

bool pattern_full_match(const re2::RE2& pattern, std::string_view text) noexcept {
  return re2::RE2::FullMatch(engine_text(text), pattern);
}

bool pattern_matches(const CompiledRule& rule, std::string_view normalized) noexcept {
  return rule.pattern != nullptr && pattern_full_match(*rule.pattern, normalized);
}

}  // namespace pm
