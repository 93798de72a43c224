#pragma once
// Strict JSON read as a stream of tokens: no comments, no trailing commas, blanks only space,
// tab, line feed and carriage return. The record readers above it (rulebook, journal, worker
// protocol) decide what each value means; this layer knows the syntax, its messages and where
// the reader stands when it fails.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/number.h"

namespace pm {

// Line counted from 1; column as the number of bytes from the start of the line up to and
// including the byte the position names (0 when it names the line feed before the line).
struct JsonPosition {
  std::size_t line = 0;
  std::size_t column = 0;

  friend bool operator==(const JsonPosition&, const JsonPosition&) = default;
};

// A failure of reading. Syntax errors carry their position at once; errors of the record layer
// ("missing field", "unknown field") get one when they leave the record that raised them.
struct JsonError {
  std::string message;
  std::optional<JsonPosition> position;

  // "{message} at line {line} column {column}", or the bare message without a position.
  [[nodiscard]] std::string text() const;
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

inline constexpr std::string_view JSON_EOF_WHILE_PARSING_LIST = "EOF while parsing a list";
inline constexpr std::string_view JSON_EOF_WHILE_PARSING_OBJECT = "EOF while parsing an object";
inline constexpr std::string_view JSON_EOF_WHILE_PARSING_STRING = "EOF while parsing a string";
inline constexpr std::string_view JSON_EOF_WHILE_PARSING_VALUE = "EOF while parsing a value";
inline constexpr std::string_view JSON_EXPECTED_COLON = "expected `:`";
inline constexpr std::string_view JSON_EXPECTED_LIST_COMMA_OR_END = "expected `,` or `]`";
inline constexpr std::string_view JSON_EXPECTED_OBJECT_COMMA_OR_END = "expected `,` or `}`";
inline constexpr std::string_view JSON_EXPECTED_IDENT = "expected ident";
inline constexpr std::string_view JSON_EXPECTED_VALUE = "expected value";
inline constexpr std::string_view JSON_EXPECTED_DOUBLE_QUOTE = "expected `\"`";
inline constexpr std::string_view JSON_INVALID_ESCAPE = "invalid escape";
inline constexpr std::string_view JSON_INVALID_NUMBER = "invalid number";
inline constexpr std::string_view JSON_NUMBER_OUT_OF_RANGE = "number out of range";
inline constexpr std::string_view JSON_INVALID_CODE_POINT = "invalid unicode code point";
inline constexpr std::string_view JSON_CONTROL_CHARACTER =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view JSON_KEY_MUST_BE_A_STRING = "key must be a string";
inline constexpr std::string_view JSON_LONE_LEADING_SURROGATE =
    "lone leading surrogate in hex escape";
inline constexpr std::string_view JSON_TRAILING_COMMA = "trailing comma";
inline constexpr std::string_view JSON_TRAILING_CHARACTERS = "trailing characters";
inline constexpr std::string_view JSON_UNEXPECTED_END_OF_HEX_ESCAPE =
    "unexpected end of hex escape";
inline constexpr std::string_view JSON_RECURSION_LIMIT_EXCEEDED = "recursion limit exceeded";

class JsonReader {
 public:
  static constexpr int END = -1;
  // Levels available to one read; entering an object or array takes one, and taking the last
  // one fails, so at most 127 can be open at once.
  static constexpr std::uint32_t DEPTH_LIMIT = 128;

  explicit JsonReader(std::string_view text) noexcept : text_(text) {}

  // --- Bytes -------------------------------------------------------------------------------
  [[nodiscard]] int peek() const noexcept {
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : END;
  }
  void eat() noexcept { ++pos_; }
  [[nodiscard]] int next() noexcept {
    const int c = peek();
    if (c != END) ++pos_;
    return c;
  }
  // Skips blanks and returns the byte after them (END at the end of the text).
  [[nodiscard]] int skip_whitespace() noexcept {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++pos_;
    }
    return END;
  }
  [[nodiscard]] std::size_t offset() const noexcept { return pos_; }
  [[nodiscard]] std::string_view text() const noexcept { return text_; }

  // --- Positions and errors ----------------------------------------------------------------
  // The last byte consumed, and the byte after it.
  [[nodiscard]] JsonPosition position() const noexcept;
  [[nodiscard]] JsonPosition peek_position() const noexcept;
  [[nodiscard]] JsonError error(std::string_view message) const;
  [[nodiscard]] JsonError peek_error(std::string_view message) const;
  // Gives an error without a position the current one.
  [[nodiscard]] JsonError fix_position(JsonError error) const;
  [[nodiscard]] static JsonError custom(std::string message) {
    return JsonError{std::move(message), std::nullopt};
  }

  // --- Scalars -----------------------------------------------------------------------------
  // At the opening quote. Escapes are decoded and the text must be UTF-8; the view stays valid
  // until the next string is parsed.
  [[nodiscard]] JsonResult<std::string_view> parse_string();
  // At "-" or a digit.
  [[nodiscard]] JsonResult<JsonNumber> parse_number();
  // After the first letter of null, true or false: the rest of the word.
  [[nodiscard]] JsonResult<void> parse_ident(std::string_view rest);
  // At the first byte of a value of the wrong kind: reads a scalar to describe it and returns
  // "invalid type: {found}, expected {expected}" where the reader then stands (or the syntax
  // error met on the way).
  [[nodiscard]] JsonError invalid_type(std::string_view expected);
  // Any one value, however deeply nested (no levels are taken), checked for syntax and for UTF-8
  // in its strings; escapes are not decoded.
  [[nodiscard]] JsonResult<void> skip_value();

  // --- Structure ---------------------------------------------------------------------------
  // At "[" or "{": takes a level and consumes the bracket.
  [[nodiscard]] JsonResult<void> enter();
  void leave() noexcept { ++depth_; }
  // Inside an array: true when another element follows (the reader then stands before it),
  // false at the closing bracket, which is left for end_array.
  [[nodiscard]] JsonResult<bool> next_element(bool& first);
  // Inside an object: true when a key follows (the reader stands at its quote), false at "}".
  [[nodiscard]] JsonResult<bool> next_key(bool& first);
  [[nodiscard]] JsonResult<void> parse_colon();
  [[nodiscard]] JsonResult<void> end_array();
  [[nodiscard]] JsonResult<void> end_object();
  // Only blanks may follow the value.
  [[nodiscard]] JsonResult<void> end_of_text();

 private:
  [[nodiscard]] JsonPosition position_of(std::size_t index) const noexcept;
  [[nodiscard]] JsonResult<void> parse_escape();
  [[nodiscard]] JsonResult<std::uint16_t> decode_hex_escape();
  [[nodiscard]] JsonResult<void> skip_string();
  [[nodiscard]] JsonResult<void> skip_escape();
  [[nodiscard]] JsonResult<void> skip_number();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint32_t depth_ = DEPTH_LIMIT;
  std::string scratch_;
};

}  // namespace pm
