#pragma once
// Compact JSON output: no whitespace anywhere; the caller writes the punctuation between the
// values these helpers append.
#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

// Between double quotes. Escaped are the quotation mark, the backslash, \b \t \n \f \r, and every
// other character below U+0020 as \u00xx (lowercase hex); everything else, U+007F and non-ASCII
// text included, is copied as its bytes.
void append_json_string(std::string& out, std::string_view text);

void append_json_u64(std::string& out, std::uint64_t value);
void append_json_i64(std::string& out, std::int64_t value);
inline void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void append_json_null(std::string& out) { out += "null"; }

}  // namespace pm
