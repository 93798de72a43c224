#pragma once
// The values that record members hold, each read where the reader stands (blanks before it are
// skipped), with the messages every record reader gives: "invalid type: {found}, expected {}"
// for a value of the wrong kind, "invalid value: integer `{}`, expected u16" for an integer
// outside the member's range. Every failure carries its position.
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "json/reader.h"

namespace pm {

namespace json_fields_detail {

// Where a value of `expected` belongs and the reader stands before something else: the end of the
// text, a value of another kind ("invalid type"), or the syntax error met reading it.
[[nodiscard]] JsonError wrong_kind(JsonReader& reader, std::string_view expected);
// After a number that is no integer of the range.
[[nodiscard]] JsonError out_of_range(const JsonReader& reader, const JsonNumber& number,
                                     std::string_view expected);
// Where an unsigned integer belongs and the reader stands before anything but a digit.
[[nodiscard]] JsonError not_unsigned(JsonReader& reader, std::string_view expected);

}  // namespace json_fields_detail

[[nodiscard]] JsonResult<bool> read_json_bool(JsonReader& reader);

// The decoded text; the view stays valid until the reader parses its next string.
[[nodiscard]] inline JsonResult<std::string_view> read_json_string(JsonReader& reader) {
  if (reader.skip_whitespace() == '"') return reader.parse_string();
  return std::unexpected(json_fields_detail::wrong_kind(reader, "a string"));
}

// True, with the null consumed, when the value is null; false, with nothing consumed, otherwise.
[[nodiscard]] inline JsonResult<bool> read_json_null(JsonReader& reader) {
  if (reader.skip_whitespace() != 'n') return false;
  reader.eat();
  if (auto word = reader.parse_ident("ull"); !word) return std::unexpected(word.error());
  return true;
}

// A JSON integer (no fraction, no exponent) from 0 to `max`, or from `min` to `max`. A number
// with a fraction or an exponent is of the wrong type; an integer outside the range, however many
// digits it has, is a wrong value.
[[nodiscard]] inline JsonResult<std::uint64_t> read_json_unsigned(JsonReader& reader,
                                                                  std::uint64_t max,
                                                                  std::string_view expected) {
  const int c = reader.skip_whitespace();
  if (c < '0' || c > '9')
    return std::unexpected(json_fields_detail::not_unsigned(reader, expected));
  const auto number = reader.parse_number();
  if (!number) return std::unexpected(number.error());
  if (number->kind == JsonNumber::Kind::Unsigned && number->unsigned_value <= max)
    return number->unsigned_value;
  return std::unexpected(json_fields_detail::out_of_range(reader, *number, expected));
}
[[nodiscard]] JsonResult<std::int64_t> read_json_signed(JsonReader& reader, std::int64_t min,
                                                        std::int64_t max,
                                                        std::string_view expected);

template <class T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 8;

// "u16", "i32" and so on: the integer types as messages name them.
template <JsonInteger T>
inline constexpr std::string_view JSON_INTEGER_NAME = [] {
  constexpr std::string_view unsigned_names[] = {"u8", "u16", "", "u32", "", "", "", "u64"};
  constexpr std::string_view signed_names[] = {"i8", "i16", "", "i32", "", "", "", "i64"};
  return (std::is_signed_v<T> ? signed_names : unsigned_names)[sizeof(T) - 1];
}();

template <JsonInteger T>
[[nodiscard]] JsonResult<T> read_json_integer(JsonReader& reader) {
  using Limits = std::numeric_limits<T>;
  if constexpr (std::is_signed_v<T>) {
    const auto value = read_json_signed(reader, Limits::min(), Limits::max(), JSON_INTEGER_NAME<T>);
    if (!value) return std::unexpected(value.error());
    return static_cast<T>(*value);
  } else {
    const auto value = read_json_unsigned(reader, Limits::max(), JSON_INTEGER_NAME<T>);
    if (!value) return std::unexpected(value.error());
    return static_cast<T>(*value);
  }
}

// Skips one value of any kind, as a record does with a key it does not know. Unlike
// JsonReader::skip_value each array or object takes a level, so a skipped value is held to the
// same nesting bound as everything that is read, and its strings must be UTF-8 like any other.
[[nodiscard]] JsonResult<void> skip_json_value_bounded(JsonReader& reader);

}  // namespace pm
