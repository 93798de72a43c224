#pragma once
// UTF-8 decoding and encoding. Text is UTF-8 everywhere inside the program.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

struct Decoded {
  char32_t code_point;  // REPLACEMENT_CHARACTER when the bytes are not UTF-8
  std::size_t length;   // bytes consumed, at least 1
  bool valid;
};

// Decodes the character that starts at `pos` (pos < text.size()). Overlong forms, surrogates and
// values above U+10FFFF are invalid; an invalid sequence consumes its maximal valid prefix (at
// least one byte), as the Unicode substitution practice has it.
[[nodiscard]] Decoded decode_utf8(std::string_view text, std::size_t pos) noexcept;

// Offset of the first byte that does not start a valid UTF-8 character, or nothing.
[[nodiscard]] std::optional<std::size_t> first_invalid_utf8(std::string_view text) noexcept;
[[nodiscard]] inline bool is_valid_utf8(std::string_view text) noexcept {
  return !first_invalid_utf8(text).has_value();
}

// Whether every byte is below 0x80: such a text is valid UTF-8 and needs no decoding, which is
// nearly always so for phrases, commands and journal lines. Looks eight bytes at a time.
[[nodiscard]] bool is_ascii(std::string_view text) noexcept;

void append_utf8(std::string& out, char32_t code_point);

}  // namespace pm
