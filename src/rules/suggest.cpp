#include "rules/suggest.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/utf8.h"
#include "rules/router.h"

namespace pm {

namespace {

[[nodiscard]] bool is_ascii(std::string_view text) noexcept {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

[[nodiscard]] std::size_t count_chars(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8(text, pos).length) ++count;
  return count;
}

[[nodiscard]] std::size_t length_gap(std::size_t a, std::size_t b) noexcept {
  return a > b ? a - b : b - a;
}

// The first rank whose test holds for a non-empty normalized query, each test run over all of
// the rule's phrases before the next one starts.
[[nodiscard]] std::optional<SuggestionRank> rank_rule(const CompiledRule& rule,
                                                      std::string_view query, bool fuzzy) {
  if (rule_matches(rule, query)) return SuggestionRank::Match;
  // A phrase that begins with the query also contains it, so one pass serves both ranks.
  bool contains = false;
  for (const std::string& phrase : rule.phrases) {
    if (phrase.starts_with(query)) return SuggestionRank::Prefix;
    if (!contains) contains = phrase.find(query) != std::string::npos;
  }
  if (contains) return SuggestionRank::Contains;
  if (!fuzzy) return std::nullopt;
  for (const std::string& phrase : rule.phrases) {
    if (length_gap(phrase.size(), query.size()) > FUZZY_MAX_LENGTH_GAP) continue;
    if (is_ascii(phrase) && within_edit_distance(phrase, query, FUZZY_MAX_DISTANCE))
      return SuggestionRank::Fuzzy;
  }
  return std::nullopt;
}

}  // namespace

bool within_edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (length_gap(a.size(), b.size()) > limit) return false;
  // One row of counters over b, one pass per byte of a. Only cells within `limit` of the
  // diagonal can stay within the limit (a cell's distance is at least its offset from it), and
  // every counter saturates at limit + 1, which keeps each row small and lets a row whose
  // every cell is over the limit end the computation.
  const std::size_t over = limit + 1;
  constexpr std::size_t INLINE_COUNTERS = MAX_COMMAND_CHARS + 1;
  std::array<std::size_t, INLINE_COUNTERS> inline_row{};
  std::vector<std::size_t> heap_row;
  std::size_t* row = inline_row.data();
  if (b.size() + 1 > INLINE_COUNTERS) {
    heap_row.resize(b.size() + 1);
    row = heap_row.data();
  }
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = std::min(j, over);

  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t lo = i > limit ? i - limit : 1;
    const std::size_t hi = std::min(b.size(), i + limit);
    // The cell left of the band belongs to column 0 or lies outside the band.
    std::size_t diagonal = row[lo - 1];
    row[lo - 1] = lo == 1 ? std::min(i, over) : over;
    std::size_t row_min = row[lo - 1];
    for (std::size_t j = lo; j <= hi; ++j) {
      const std::size_t above = row[j];
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      const std::size_t cell = std::min({above + 1, row[j - 1] + 1, diagonal + cost, over});
      diagonal = above;
      row[j] = cell;
      row_min = std::min(row_min, cell);
    }
    if (row_min > limit) return false;
  }
  return row[b.size()] <= limit;
}

std::vector<Suggestion> rank_suggestions(const Rulebook& book, AppKind app,
                                         std::string_view query) {
  const std::string q = normalize_phrase(query);
  std::vector<Suggestion> out;
  if (count_chars(q) > MAX_COMMAND_CHARS) return out;
  const bool fuzzy = q.size() >= FUZZY_MIN_QUERY_BYTES && is_ascii(q);

  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    if (!rule_allowed_in_app(rule, app)) continue;
    if (q.empty()) {
      out.push_back({i, rule.app ? SuggestionRank::Prefix : SuggestionRank::Contains});
    } else if (const auto rank = rank_rule(rule, q, fuzzy)) {
      out.push_back({i, *rank});
    }
  }
  // Stable, so rules of equal rank keep their rulebook order.
  std::ranges::stable_sort(out, {}, &Suggestion::rank);
  return out;
}

std::vector<std::size_t> suggest_rules(const Rulebook& book, AppKind app,
                                       std::string_view query) {
  const std::vector<Suggestion> ranked = rank_suggestions(book, app, query);
  std::vector<std::size_t> out;
  out.reserve(ranked.size());
  for (const Suggestion& s : ranked) out.push_back(s.rule);
  return out;
}

}  // namespace pm
