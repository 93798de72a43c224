#pragma once
// Compact JSON output: no whitespace anywhere; the caller writes the punctuation between the
// values these helpers append.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

// Between double quotes. Escaped are the quotation mark, the backslash, \b \t \n \f \r, and every
// other character below U+0020 as \u00xx (lowercase hex); everything else, U+007F and non-ASCII
// text included, is copied as its bytes.
void append_json_string(std::string& out, std::string_view text);

// The most bytes append_json_string makes of a text of `size` bytes: each as \u00xx, and quotes.
[[nodiscard]] constexpr std::size_t json_string_bound(std::size_t size) noexcept {
  return 6 * size + 2;
}
// What append_json_string appends, written at `out`, which has room for json_string_bound of the
// text's size; returns the end of what was written.
char* write_json_string(char* out, std::string_view text) noexcept;

// The most bytes of a 64-bit unsigned integer in decimal.
inline constexpr std::size_t JSON_U64_BOUND = 20;
// Writes the integer at `out`, which has room for JSON_U64_BOUND bytes; returns the end.
inline char* write_json_u64(char* out, std::uint64_t value) noexcept {
  return std::to_chars(out, out + JSON_U64_BOUND, value).ptr;
}

// Inline: a journal print writes millions of them.
inline void append_json_u64(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}
void append_json_i64(std::string& out, std::int64_t value);
inline void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void append_json_null(std::string& out) { out += "null"; }

}  // namespace pm
