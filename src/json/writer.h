#pragma once
// Compact JSON output: no whitespace anywhere; the caller writes the punctuation between the
// values these helpers append.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

// Between double quotes. Escaped are the quotation mark, the backslash, \b \t \n \f \r, and every
// other character below U+0020 as \u00xx (lowercase hex); everything else, U+007F and non-ASCII
// text included, is copied as its bytes.
void append_json_string(std::string& out, std::string_view text);

// Inline: a journal print writes millions of them.
inline void append_json_u64(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}
void append_json_i64(std::string& out, std::int64_t value);
inline void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void append_json_null(std::string& out) { out += "null"; }

}  // namespace pm
