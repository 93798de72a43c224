#pragma once
// Unicode character properties and the default full case mappings, from the generated
// tables (tools/gen_unicode_tables.py).
#include <string>
#include <string_view>

namespace pm {

[[nodiscard]] bool is_white_space(char32_t c) noexcept;
[[nodiscard]] bool is_cased(char32_t c) noexcept;
[[nodiscard]] bool is_case_ignorable(char32_t c) noexcept;
[[nodiscard]] bool is_grapheme_extend(char32_t c) noexcept;
// Not a control, format, surrogate, private-use, unassigned or separator character; the space
// is printable.
[[nodiscard]] bool is_printable(char32_t c) noexcept;

// The default full lowercase mapping without language rules: multi-character mappings apply,
// and a capital sigma that ends a word becomes final sigma. Invalid UTF-8 bytes are kept as
// they are.
[[nodiscard]] std::string to_lower_full(std::string_view text);

// The text with its first character replaced by the default full uppercase mapping (which may
// give several characters); the rest is unchanged. An invalid first byte is kept as it is.
[[nodiscard]] std::string to_upper_first(std::string_view text);

// Removes leading and trailing White_Space characters.
[[nodiscard]] std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace pm
