#pragma once
// The palette's ranked rows: which rules fit what the user has typed so far, best first. Runs on
// every keystroke over the whole rulebook, so each test is bounded by the rulebook's limits and
// the quadratic edit distance only runs for phrases of about the query's length.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/rulebook.h"

namespace pm {

// Shortest query, in bytes, that is compared by edit distance; shorter ones are a prefix of too
// much to mean a typo.
inline constexpr std::size_t FUZZY_MIN_QUERY_BYTES = 3;
// Largest difference in bytes between a phrase's length and the query's for the fuzzy test.
inline constexpr std::size_t FUZZY_MAX_LENGTH_GAP = 2;
// Largest edit distance that the fuzzy test accepts.
inline constexpr std::size_t FUZZY_MAX_DISTANCE = 2;

// How well a rule fits a non-empty query; lower is listed first. The empty query is a prefix of
// every phrase and contained in every phrase: it ranks a rule that names an application as
// Prefix and a rule for any application as Contains, so the application's own rules lead.
enum class SuggestionRank : std::uint8_t {
  Match = 0,     // a phrase equals the query, the pattern matches it, or the sequence is its words
  Prefix = 1,    // a phrase begins with the query
  Contains = 2,  // a phrase holds the query as a run of bytes
  Fuzzy = 3,     // an ASCII phrase within edit distance 2 of an ASCII query of 3 bytes or more
};

struct Suggestion {
  std::size_t rule;  // index into Rulebook::rules
  SuggestionRank rank;

  friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// The rules allowed in the application that fit the query as typed, by rank and then by their
// order in the rulebook. A query longer than MAX_COMMAND_CHARS characters once normalized lists
// nothing.
[[nodiscard]] std::vector<Suggestion> rank_suggestions(const Rulebook& book, AppKind app,
                                                       std::string_view query);

// The indices of rank_suggestions, best first, without a length limit.
[[nodiscard]] std::vector<std::size_t> suggest_rules(const Rulebook& book, AppKind app,
                                                     std::string_view query);

// True when the Levenshtein distance between the two byte strings (insertion, deletion and
// substitution each costing 1) is at most `limit`.
[[nodiscard]] bool within_edit_distance(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace pm
