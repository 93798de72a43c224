#include "rules/suggest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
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

// The byte values that occur in a text, folded onto 64 bits: the letters, digits and the space
// one bit each, the rest of ASCII shared among 26 bits, every byte above ASCII on the top bit.
// Folding only merges values, so a value whose bit is clear is missing from the text.
struct ByteSet {
  std::uint64_t bits = 0;

  static constexpr std::uint64_t NON_ASCII = std::uint64_t{1} << 63;
  [[nodiscard]] bool ascii() const noexcept { return (bits & NON_ASCII) == 0; }
  [[nodiscard]] bool includes(ByteSet other) const noexcept {
    return (other.bits & ~bits) == 0;
  }
};

constexpr std::array<std::uint64_t, 256> BYTE_BITS = [] {
  std::array<std::uint64_t, 256> bits{};
  for (unsigned c = 0; c < 256; ++c) {
    unsigned bit = 0;
    if (c >= 0x80) {
      bit = 63;
    } else if (c >= 'a' && c <= 'z') {
      bit = c - 'a';
    } else if (c >= '0' && c <= '9') {
      bit = 26 + (c - '0');
    } else if (c == ' ') {
      bit = 36;
    } else {
      bit = 37 + c % 26;
    }
    bits[c] = std::uint64_t{1} << bit;
  }
  return bits;
}();

[[nodiscard]] ByteSet byte_set(std::string_view text) noexcept {
  // Two accumulators, so that successive bytes do not wait on each other.
  std::uint64_t even = 0;
  std::uint64_t odd = 0;
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    even |= BYTE_BITS[static_cast<unsigned char>(text[i])];
    odd |= BYTE_BITS[static_cast<unsigned char>(text[i + 1])];
  }
  if (i < text.size()) even |= BYTE_BITS[static_cast<unsigned char>(text[i])];
  return {even | odd};
}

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
// only while no phrase has done better. A phrase of about the query's length has its byte set
// taken for the fuzzy test; that set also spares the search when it lacks a byte of the query.
[[nodiscard]] std::optional<SuggestionRank> rank_rule(const CompiledRule& rule, const Query& q) {
  const std::size_t m = q.text.size();
  std::optional<SuggestionRank> best;
  for (const std::string& phrase : rule.phrases) {
    const std::size_t n = phrase.size();
    if (best && *best <= SuggestionRank::Contains) {
      // Only a phrase that begins with the query can still do better; the first byte settles
      // most phrases without a call.
      if (n >= m && phrase.front() == q.text.front() && phrase.starts_with(q.text)) {
        if (n == m) return SuggestionRank::Match;
        best = SuggestionRank::Prefix;
      }
      continue;
    }
    const bool near_length = q.fuzzy && !best && length_gap(n, m) <= FUZZY_MAX_LENGTH_GAP;
    const ByteSet bytes = near_length ? byte_set(phrase) : ByteSet{};
    if (n >= m && (!near_length || bytes.includes(q.bytes))) {
      // The view's search is inlined where the string's is a library call.
      const std::size_t at = std::string_view(phrase).find(q.text);
      if (at == 0 && n == m) return SuggestionRank::Match;
      if (at != std::string_view::npos) {
        best = at == 0 ? SuggestionRank::Prefix : SuggestionRank::Contains;
        continue;
      }
    }
    if (near_length && bytes.ascii() && byte_sets_within(bytes, q.bytes, FUZZY_MAX_DISTANCE) &&
        banded_distance_within(phrase, q.text, FUZZY_MAX_DISTANCE))
      best = SuggestionRank::Fuzzy;
  }
  if (pattern_or_sequence_matches(rule, q.text)) return SuggestionRank::Match;
  return best;
}

}  // namespace

bool within_edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (length_gap(a.size(), b.size()) > limit) return false;
  if (!byte_sets_within(byte_set(a), byte_set(b), limit)) return false;
  return banded_distance_within(a, b, limit);
}

std::vector<Suggestion> rank_suggestions(const Rulebook& book, AppKind app,
                                         std::string_view query) {
  const std::string text = normalize_phrase(query);
  std::vector<Suggestion> out;
  if (count_chars(text) > MAX_COMMAND_CHARS) return out;
  const ByteSet bytes = byte_set(text);
  const Query q{text, bytes, text.size() >= FUZZY_MIN_QUERY_BYTES && bytes.ascii()};

  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    if (!rule_allowed_in_app(rule, app)) continue;
    if (text.empty()) {
      out.push_back({i, rule.app ? SuggestionRank::Prefix : SuggestionRank::Contains});
    } else if (const auto rank = rank_rule(rule, q)) {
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
