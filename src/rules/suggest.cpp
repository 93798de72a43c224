#include "rules/suggest.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "rules/byte_set.h"
#include "rules/router.h"

namespace pm {

namespace {

[[nodiscard]] std::size_t count_chars(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8(text, pos).length) ++count;
  return count;
}

[[nodiscard]] std::size_t length_gap(std::size_t a, std::size_t b) noexcept {
  return a > b ? a - b : b - a;
}

// A byte set (rules/byte_set.h) with the tests the ranking needs.
struct ByteSet {
  std::uint64_t bits = 0;

  [[nodiscard]] bool ascii() const noexcept { return (bits & BYTE_SET_NON_ASCII) == 0; }
  [[nodiscard]] bool includes(ByteSet other) const noexcept { return (other.bits & ~bits) == 0; }
};

[[nodiscard]] ByteSet byte_set(std::string_view text) noexcept { return {byte_set_of(text)}; }

[[nodiscard]] bool at_most_bits(std::uint64_t bits, std::size_t limit) noexcept {
  for (std::size_t i = 0; i < limit && bits != 0; ++i) bits &= bits - 1;
  return bits == 0;
}

// Every byte of one text whose value the other lacks must be substituted or deleted, one edit
// each, so more such values than the limit rule the pair out without the quadratic computation.
[[nodiscard]] bool byte_sets_within(ByteSet a, ByteSet b, std::size_t limit) noexcept {
  return at_most_bits(a.bits & ~b.bits, limit) && at_most_bits(b.bits & ~a.bits, limit);
}

// The Levenshtein test itself, with one row of counters over b and one pass per byte of a.
// Only cells within `limit` of the diagonal can stay within the limit (a cell's distance is at
// least its offset from it), and every counter saturates at limit + 1: that keeps each pass to
// the band and lets a row whose every cell is over the limit end the computation.
[[nodiscard]] bool banded_distance_within(std::string_view a, std::string_view b,
                                          std::size_t limit) {
  const std::size_t over = limit + 1;
  constexpr std::size_t INLINE_COUNTERS = MAX_COMMAND_CHARS + 1;
  std::array<std::size_t, INLINE_COUNTERS> inline_row;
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
    // The cell left of the band is column 0 or lies outside the band.
    std::size_t diagonal = row[lo - 1];
    std::size_t left = lo == 1 ? std::min(i, over) : over;
    row[lo - 1] = left;
    std::size_t row_min = left;
    for (std::size_t j = lo; j <= hi; ++j) {
      const std::size_t above = row[j];
      const std::size_t step = std::min(above, left) + 1;
      const std::size_t across = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      left = std::min(std::min(step, across), over);
      diagonal = above;
      row[j] = left;
      row_min = std::min(row_min, left);
    }
    if (row_min > limit) return false;
  }
  return row[b.size()] <= limit;
}

// A non-empty normalized query, prepared once for all the rules of one call.
struct Query {
  std::string_view text;
  ByteSet bytes;
  bool fuzzy;  // long enough and ASCII, so phrases may be compared by edit distance
};

// The first rank whose test holds. The rank is the best of the tests that hold, so one pass over
// the phrases can try them all, best first for each phrase, and an edit distance is computed
// only while no phrase has done better. The compiler's byte set of each phrase spares the
// search in a phrase that lacks a byte of the query, which is most phrases once a few keys are
// typed, and screens the fuzzy candidates.
[[nodiscard]] std::optional<SuggestionRank> rank_rule(const CompiledRule& rule, const Query& q) {
  const std::size_t m = q.text.size();
  const bool stored_sets = rule.phrase_bytes.size() == rule.phrases.size();
  std::optional<SuggestionRank> best;
  for (std::size_t k = 0; k < rule.phrases.size(); ++k) {
    const ByteSet bytes = stored_sets ? ByteSet{rule.phrase_bytes[k]} : byte_set(rule.phrases[k]);
    // A phrase that holds the query, at its start or anywhere, holds each of its bytes.
    const bool may_hold = bytes.includes(q.bytes);
    if (best && *best <= SuggestionRank::Contains) {
      // Only a phrase that begins with the query can still do better; the first byte settles
      // most phrases without a call.
      if (!may_hold) continue;
      const std::string& phrase = rule.phrases[k];
      if (phrase.size() >= m && phrase.front() == q.text.front() && phrase.starts_with(q.text)) {
        if (phrase.size() == m) return SuggestionRank::Match;
        best = SuggestionRank::Prefix;
      }
      continue;
    }
    const bool may_be_near =
        q.fuzzy && !best && bytes.ascii() && byte_sets_within(bytes, q.bytes, FUZZY_MAX_DISTANCE);
    if (!may_hold && !may_be_near) continue;  // most phrases, without reading them
    const std::string& phrase = rule.phrases[k];
    const std::size_t n = phrase.size();
    if (may_hold && n >= m) {
      // The view's search is inlined where the string's is a library call.
      const std::size_t at = std::string_view(phrase).find(q.text);
      if (at == 0 && n == m) return SuggestionRank::Match;
      if (at != std::string_view::npos) {
        best = at == 0 ? SuggestionRank::Prefix : SuggestionRank::Contains;
        continue;
      }
    }
    if (may_be_near && length_gap(n, m) <= FUZZY_MAX_LENGTH_GAP &&
        banded_distance_within(phrase, q.text, FUZZY_MAX_DISTANCE))
      best = SuggestionRank::Fuzzy;
  }
  if (pattern_or_sequence_matches(rule, q.text)) return SuggestionRank::Match;
  return best;
}

constexpr std::uint8_t NOT_LISTED = 0xFF;

// The rank of every rule in `ranks` (NOT_LISTED for a rule that is not listed), and how many
// rules each rank holds.
void rank_rules(const Rulebook& book, AppKind app, std::string_view query,
                std::span<std::uint8_t> ranks, std::array<std::size_t, 4>& counts) {
  std::ranges::fill(ranks, NOT_LISTED);
  counts = {};
  const std::string text = normalize_phrase(query);
  if (count_chars(text) > MAX_COMMAND_CHARS) return;
  const ByteSet bytes = byte_set(text);
  const Query q{text, bytes, text.size() >= FUZZY_MIN_QUERY_BYTES && bytes.ascii()};

  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    if (!rule_allowed_in_app(rule, app)) continue;
    std::optional<SuggestionRank> rank;
    if (text.empty()) {
      rank = rule.app ? SuggestionRank::Prefix : SuggestionRank::Contains;
    } else {
      rank = rank_rule(rule, q);
    }
    if (!rank) continue;
    ranks[i] = static_cast<std::uint8_t>(*rank);
    ++counts[ranks[i]];
  }
}

// The listed rules by rank, ties in rulebook order, each made into a T by `make(index, rank)`:
// a counting sort over the four ranks, which needs neither comparisons nor a buffer.
template <class T, class Make>
[[nodiscard]] std::vector<T> ranked_rules(const Rulebook& book, AppKind app, std::string_view query,
                                          Make make) {
  std::array<std::uint8_t, MAX_RULES> inline_ranks;
  std::vector<std::uint8_t> heap_ranks;
  std::span<std::uint8_t> ranks(inline_ranks.data(), std::min(book.rules.size(), MAX_RULES));
  if (book.rules.size() > inline_ranks.size()) {
    heap_ranks.resize(book.rules.size());
    ranks = heap_ranks;
  }
  std::array<std::size_t, 4> counts;
  rank_rules(book, app, query, ranks, counts);
  std::vector<T> out;
  out.reserve(counts[0] + counts[1] + counts[2] + counts[3]);
  for (std::uint8_t r = 0; r < counts.size(); ++r) {
    for (std::size_t i = 0; counts[r] != 0 && i < ranks.size(); ++i) {
      if (ranks[i] == r) out.push_back(make(i, static_cast<SuggestionRank>(r)));
    }
  }
  return out;
}

}  // namespace

bool within_edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (length_gap(a.size(), b.size()) > limit) return false;
  if (!byte_sets_within(byte_set(a), byte_set(b), limit)) return false;
  return banded_distance_within(a, b, limit);
}

std::vector<Suggestion> rank_suggestions(const Rulebook& book, AppKind app,
                                         std::string_view query) {
  return ranked_rules<Suggestion>(
      book, app, query, [](std::size_t i, SuggestionRank rank) { return Suggestion{i, rank}; });
}

std::vector<std::size_t> suggest_rules(const Rulebook& book, AppKind app, std::string_view query) {
  return ranked_rules<std::size_t>(book, app, query,
                                   [](std::size_t i, SuggestionRank) { return i; });
}

}  // namespace pm
