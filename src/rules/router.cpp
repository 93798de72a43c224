#include "rules/router.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "policy/family.h"

namespace pm {

namespace {

// Counts characters of the text as typed, stopping as soon as the count passes the limit so that
// a pasted wall of text costs no more than the limit.
[[nodiscard]] bool longer_than_chars(std::string_view text, std::size_t limit) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8(text, pos).length) {
    if (++count > limit) return true;
  }
  return false;
}

// The normalized text holds words separated by single spaces, so the words equal the sequence
// one for one exactly when the text equals the words joined by single spaces.
[[nodiscard]] bool sequence_matches(const std::vector<std::string>& words,
                                    std::string_view text) noexcept {
  if (words.empty()) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      if (text.empty() || text.front() != ' ') return false;
      text.remove_prefix(1);
    }
    if (!text.starts_with(words[i])) return false;
    text.remove_prefix(words[i].size());
  }
  return text.empty();
}

}  // namespace

bool rule_allowed_in_app(const CompiledRule& rule, AppKind app) noexcept {
  if (rule.app && *rule.app != app) return false;
  return std::ranges::all_of(rule.steps, [app](Action a) { return action_fits(a, app); });
}

bool pattern_or_sequence_matches(const CompiledRule& rule, std::string_view normalized) noexcept {
  if (rule.sequence && sequence_matches(*rule.sequence, normalized)) return true;
  return pattern_matches(rule, normalized);
}

bool rule_matches(const CompiledRule& rule, std::string_view normalized) noexcept {
  const auto equals = [normalized](const std::string& phrase) { return phrase == normalized; };
  return std::ranges::any_of(rule.phrases, equals) || pattern_or_sequence_matches(rule, normalized);
}

RouteOutcome route_command(const Rulebook& book, AppKind app, std::string_view command) {
  if (longer_than_chars(command, MAX_COMMAND_CHARS)) return RouteOutcome::of(RouteKind::Unknown);
  const std::string text = normalize_phrase(command);
  if (text.empty()) return RouteOutcome::of(RouteKind::Unknown);

  RouteOutcome verdict = RouteOutcome::of(RouteKind::Unknown);
  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    if (!rule_matches(rule, text)) continue;
    if (!rule_allowed_in_app(rule, app)) {
      if (verdict.kind == RouteKind::Unknown) verdict = RouteOutcome::of(RouteKind::WrongApp);
    } else if (verdict.is_unique()) {
      return RouteOutcome::of(RouteKind::Ambiguous);
    } else {
      verdict = RouteOutcome::unique(i);
    }
  }
  return verdict;
}

}  // namespace pm
