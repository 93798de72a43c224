#pragma once
// The verdict for a typed command that is about to run. The UI thread and the router worker
// both route the same text over the same rulebook before a run and must agree, so routing reads
// the rulebook only, keeps no state and depends on nothing but the normalized text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "policy/action.h"
#include "rules/rulebook.h"

namespace pm {

// Longest command, in characters (Unicode scalar values): the text as typed for the router, the
// normalized query for the suggestions.
inline constexpr std::size_t MAX_COMMAND_CHARS = 160;

// Codes and names are fixed: the names are the wire form and the checker's printed form.
enum class RouteKind : std::uint8_t { Unique = 0, Ambiguous = 1, Unknown = 2, WrongApp = 3 };

inline constexpr std::array<std::string_view, 4> ROUTE_KIND_NAMES = {"Unique", "Ambiguous",
                                                                     "Unknown", "WrongApp"};

[[nodiscard]] constexpr std::string_view route_kind_name(RouteKind kind) noexcept {
  return ROUTE_KIND_NAMES[static_cast<std::size_t>(kind)];
}

struct RouteOutcome {
  RouteKind kind = RouteKind::Unknown;
  // The index into Rulebook::rules of the one rule selected; 0 and meaningless unless Unique.
  std::size_t rule = 0;

  [[nodiscard]] static constexpr RouteOutcome unique(std::size_t rule) noexcept {
    return {RouteKind::Unique, rule};
  }
  [[nodiscard]] static constexpr RouteOutcome of(RouteKind kind) noexcept { return {kind, 0}; }

  [[nodiscard]] constexpr bool is_unique() const noexcept { return kind == RouteKind::Unique; }

  // The index is compared only where it carries a meaning.
  friend constexpr bool operator==(const RouteOutcome& a, const RouteOutcome& b) noexcept {
    return a.kind == b.kind && (a.kind != RouteKind::Unique || a.rule == b.rule);
  }
};

// True when the rule may run in an application of this kind: it names no application or this
// one, and every step fits this application (window actions fit any; browser actions need Edge,
// folder actions Explorer).
[[nodiscard]] bool rule_allowed_in_app(const CompiledRule& rule, AppKind app) noexcept;

// True when one of the rule's phrases equals the normalized text, its pattern matches the whole
// text, or its sequence equals the text's words one for one.
[[nodiscard]] bool rule_matches(const CompiledRule& rule, std::string_view normalized) noexcept;

// The part of rule_matches beyond the phrases, for callers that pass over the phrases anyway:
// the sequence equals the text's words, or the pattern matches the whole text.
[[nodiscard]] bool pattern_or_sequence_matches(const CompiledRule& rule,
                                               std::string_view normalized) noexcept;

// The verdict for the command as typed. A command longer than MAX_COMMAND_CHARS characters, or
// one that normalizes to nothing, is Unknown. Otherwise the rules are walked in order: one
// matching rule allowed in the application gives Unique, a second one Ambiguous; matches that
// may not run here give WrongApp only while nothing allowed has matched.
[[nodiscard]] RouteOutcome route_command(const Rulebook& book, AppKind app,
                                         std::string_view command);

}  // namespace pm
