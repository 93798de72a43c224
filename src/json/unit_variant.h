#pragma once
// A variant without payload, as the journal and the action readers accept it: its name in a
// string, or a one-key object whose key is the name and whose value is null. Only the string
// form is ever written.
#include <string_view>

#include "json/reader.h"

namespace pm {

namespace unit_variant_detail {

// The name in a string; an unknown name is reported at its closing quote.
template <typename T, typename FromName>
[[nodiscard]] JsonResult<T> read_name(JsonReader& reader, FromName from_name) {
  const auto name = reader.parse_string();
  if (!name) return std::unexpected(name.error());
  auto value = from_name(*name);
  if (!value) return std::unexpected(reader.error(value.error()));
  return *value;
}

}  // namespace unit_variant_detail

// Reads the variant where the reader stands (blanks before it are skipped); `from_name` maps a
// name to the value or to its message. Every failure carries its position.
template <typename T, typename FromName>
[[nodiscard]] JsonResult<T> read_unit_variant_json(JsonReader& reader, FromName from_name) {
  const int c = reader.skip_whitespace();
  if (c == '"') return unit_variant_detail::read_name<T>(reader, from_name);
  if (c == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (c != '{') return std::unexpected(reader.peek_error(JSON_EXPECTED_VALUE));

  if (auto r = reader.enter(); !r) return std::unexpected(r.error());
  const int k = reader.skip_whitespace();
  if (k == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (k == '}') return std::unexpected(reader.peek_error(JSON_EXPECTED_VALUE));
  if (k != '"') return std::unexpected(reader.peek_error(JSON_KEY_MUST_BE_A_STRING));
  const auto value = unit_variant_detail::read_name<T>(reader, from_name);
  if (!value) return value;
  if (auto r = reader.parse_colon(); !r) return std::unexpected(r.error());
  const int v = reader.skip_whitespace();
  if (v == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (v != 'n') return std::unexpected(reader.invalid_type("unit"));
  reader.eat();
  if (auto r = reader.parse_ident("ull"); !r) return std::unexpected(r.error());
  reader.leave();

  const int e = reader.skip_whitespace();
  if (e == '}') {
    reader.eat();
    return value;
  }
  if (e == JsonReader::END) return std::unexpected(reader.error(JSON_EOF_WHILE_PARSING_OBJECT));
  return std::unexpected(reader.error(JSON_EXPECTED_VALUE));
}

}  // namespace pm
