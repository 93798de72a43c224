/*
 * Answers character-property questions by binary search in sorted range tables, and builds
 * lowercase and capitalised text from sorted mapping tables. The text functions decode one UTF-8
 * character at a time, look its code point up and append the mapped form, asking the special
 * tables, which can give several characters, before the simple ones. Lowercasing a capital sigma
 * also looks at its neighbours in both directions. Table order is a precondition everywhere: an
 * unsorted entry would simply not be found.
 */
#include "base/unicode.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/utf8.h"

namespace pm {
namespace {

struct CodeRange {
  char32_t lo, hi;
};
struct CodeMapping {
  char32_t from, to;
};
struct SpecialLowercase {
  char32_t from;
  char32_t to[3];
  std::uint8_t length;
};
struct SpecialUppercase {
  char32_t from;
  char32_t to[3];
  std::uint8_t length;
};

#include "base/unicode_tables.inc"

// Picks the last range whose lo is not above c, then tests its hi, so the ranges must be sorted
// and must not overlap. With ranges 10-20 and 30-40, the value 25 picks the first and fails on hi;
// the value 5 gives begin() and is rejected before std::prev could step off the front.
bool in_ranges(std::span<const CodeRange> ranges, char32_t c) noexcept {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t v, const CodeRange& r) { return v < r.lo; });
  return it != ranges.begin() && c <= std::prev(it)->hi;
}

char32_t simple_lower(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // lower_bound stops at the first key not below c, which may be a larger key or the end, hence
  // the equality test; a code point without an entry is its own lowercase.
  auto it = std::lower_bound(std::begin(LOWERCASE), std::end(LOWERCASE), c,
                             [](const CodeMapping& m, char32_t v) { return m.from < v; });
  return (it != std::end(LOWERCASE) && it->from == c) ? it->to : c;
}

constexpr char32_t CAPITAL_SIGMA = 0x03A3;

// Final_Sigma: a cased letter comes before (skipping case-ignorables) and none after.
bool is_final_sigma(std::string_view text, std::size_t pos, std::size_t len) {
  bool before = false;
  for (std::size_t i = pos; i > 0;) {
    // Walks back over continuation bytes (10xxxxxx) to the lead byte, so that decoding starts at a
    // character boundary.
    std::size_t start = i - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const Decoded d = decode_utf8(text, start);
    i = start;
    if (is_case_ignorable(d.code_point)) continue;
    before = is_cased(d.code_point);
    break;
  }
  // A sigma with no cased letter before it, such as one standing alone, takes the ordinary small
  // form.
  if (!before) return false;
  for (std::size_t i = pos + len; i < text.size();) {
    const Decoded d = decode_utf8(text, i);
    i += d.length;
    if (is_case_ignorable(d.code_point)) continue;
    return !is_cased(d.code_point);
  }
  // Only case-ignorable characters, or nothing, followed up to the end of the text, which counts
  // as the end of a word.
  return true;
}

}  // namespace

bool is_white_space(char32_t c) noexcept { return in_ranges(WHITE_SPACE, c); }
bool is_cased(char32_t c) noexcept { return in_ranges(CASED, c); }
bool is_case_ignorable(char32_t c) noexcept { return in_ranges(CASE_IGNORABLE, c); }
bool is_grapheme_extend(char32_t c) noexcept { return in_ranges(GRAPHEME_EXTEND, c); }
bool is_printable(char32_t c) noexcept { return in_ranges(PRINTABLE, c); }

std::string to_lower_full(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out.push_back(static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b));
      ++pos;
      continue;
    }
    const Decoded d = decode_utf8(text, pos);
    if (!d.valid) {
      // The raw bytes are copied because appending the decoded code point would turn them into
      // U+FFFD.
      out.append(text.substr(pos, d.length));
    } else if (d.code_point == CAPITAL_SIGMA) {
      append_utf8(out, is_final_sigma(text, pos, d.length) ? 0x03C2 : 0x03C3);
    } else {
      auto it =
          std::lower_bound(std::begin(SPECIAL_LOWERCASE), std::end(SPECIAL_LOWERCASE), d.code_point,
                           [](const SpecialLowercase& s, char32_t v) { return s.from < v; });
      if (it != std::end(SPECIAL_LOWERCASE) && it->from == d.code_point) {
        for (std::uint8_t i = 0; i < it->length; ++i) append_utf8(out, it->to[i]);
      } else {
        append_utf8(out, simple_lower(d.code_point));
      }
    }
    pos += d.length;
  }
  return out;
}

std::string to_upper_first(std::string_view text) {
  if (text.empty()) return {};
  const Decoded d = decode_utf8(text, 0);
  std::string out;
  // The extra bytes leave room for an uppercase form longer than the original character; the
  // string still grows if they do not suffice.
  out.reserve(text.size() + 8);
  if (!d.valid) {
    out.append(text.substr(0, d.length));
  } else if (auto special = std::lower_bound(
                 std::begin(SPECIAL_UPPERCASE), std::end(SPECIAL_UPPERCASE), d.code_point,
                 [](const SpecialUppercase& s, char32_t v) { return s.from < v; });
             special != std::end(SPECIAL_UPPERCASE) && special->from == d.code_point) {
    for (std::uint8_t i = 0; i < special->length; ++i) append_utf8(out, special->to[i]);
  } else {
    auto it = std::lower_bound(std::begin(UPPERCASE), std::end(UPPERCASE), d.code_point,
                               [](const CodeMapping& m, char32_t v) { return m.from < v; });
    append_utf8(out,
                (it != std::end(UPPERCASE) && it->from == d.code_point) ? it->to : d.code_point);
  }
  out.append(text.substr(d.length));
  return out;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_utf8(text, begin);
    if (!d.valid || !is_white_space(d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const Decoded d = decode_utf8(text, start);
    // The character must reach exactly to `end`. In "a", space, 0x80 the walk back lands on the
    // space, whose length 1 stops one byte short of the end, so the stray byte and the space
    // before it are kept.
    if (!d.valid || start + d.length != end || !is_white_space(d.code_point)) break;
    end = start;
  }
  // For text that is all white space `begin` has reached the end and the view is empty. The view
  // points into the caller's text and must not outlive it.
  return text.substr(begin, end - begin);
}

}  // namespace pm
