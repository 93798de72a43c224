#pragma once
// Debug form of a text for messages: between double quotes, with backslash escapes.
#include <string>
#include <string_view>

namespace pm {

// `"` and `\` get a backslash; tab, carriage return, line feed and NUL are \t, \r, \n, \0; any
// other control, unprintable or grapheme-extending character is \u{hex} (lowercase, no
// padding). Bytes that are not UTF-8 show as \u{fffd}.
[[nodiscard]] std::string escape_debug(std::string_view text);

// The same escaping without the enclosing quotes, appended to `out`.
void append_escaped_debug(std::string& out, std::string_view text);

}  // namespace pm
