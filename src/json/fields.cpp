/*
 * Reads single booleans and signed integers, passes over whole values, and builds the errors for a
 * value that does not fit. Each read skips blanks and picks its path by the next byte. A wrong
 * start goes to wrong_kind, which has the reader take in what stands there so that the message can
 * name it, while a number that parses but does not fit goes to out_of_range.
 */
#include "json/fields.h"

#include "json/messages.h"
#include "json/number.h"

namespace pm {

namespace json_fields_detail {

// The end of the text is tested first, because invalid_type would answer it with the
// expected-value message.
JsonError wrong_kind(JsonReader& reader, std::string_view expected) {
  if (reader.peek() == JsonReader::END) return reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE);
  return reader.invalid_type(expected);
}

JsonError out_of_range(const JsonReader& reader, const JsonNumber& number,
                       std::string_view expected) {
  const std::string found = describe_json_number(number);
  // For a u16, `1.5` is an invalid type and `70000` an invalid value.
  if (number.kind == JsonNumber::Kind::Float)
    return reader.error(json_invalid_type(found, expected));
  return reader.error(json_invalid_value(found, expected));
}

JsonError not_unsigned(JsonReader& reader, std::string_view expected) {
  // A minus sign may start a well-formed integer, so `-5` is parsed and reported as an invalid
  // value, whereas `-0` parses as a float and is an invalid type.
  if (reader.peek() != '-') return wrong_kind(reader, expected);
  const auto number = reader.parse_number();
  if (!number) return number.error();
  return out_of_range(reader, *number, expected);
}

}  // namespace json_fields_detail

using json_fields_detail::out_of_range;
using json_fields_detail::wrong_kind;

JsonResult<bool> read_json_bool(JsonReader& reader) {
  const int c = reader.skip_whitespace();
  if (c != 't' && c != 'f') return std::unexpected(wrong_kind(reader, "a boolean"));
  reader.eat();
  if (auto word = reader.parse_ident(c == 't' ? "rue" : "alse"); !word)
    return std::unexpected(word.error());
  return c == 't';
}

JsonResult<std::int64_t> read_json_signed(JsonReader& reader, std::int64_t min, std::int64_t max,
                                          std::string_view expected) {
  const int c = reader.skip_whitespace();
  if (c != '-' && (c < '0' || c > '9')) return std::unexpected(wrong_kind(reader, expected));
  const auto number = reader.parse_number();
  if (!number) return std::unexpected(number.error());
  // Compared as unsigned, so 9223372036854775808 fails the i64 bound instead of turning negative
  // in the cast.
  if (number->kind == JsonNumber::Kind::Unsigned &&
      number->unsigned_value <= static_cast<std::uint64_t>(max))
    return static_cast<std::int64_t>(number->unsigned_value);
  if (number->kind == JsonNumber::Kind::Negative && number->negative_value >= min)
    return number->negative_value;
  return std::unexpected(out_of_range(reader, *number, expected));
}

JsonResult<void> skip_json_value_bounded(JsonReader& reader) {
  const int c = reader.skip_whitespace();
  if (c != '[' && c != '{') return reader.skip_value();
  // The level is taken before any recursion, which bounds the call depth by the reader's nesting
  // limit.
  if (auto entered = reader.enter(); !entered) return entered;
  bool first = true;
  for (;;) {
    const auto more = c == '[' ? reader.next_element(first) : reader.next_key(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    if (c == '{') {
      if (auto key = reader.skip_value(); !key) return key;  // a string: nothing nested
      if (auto colon = reader.parse_colon(); !colon) return colon;
    }
    if (auto value = skip_json_value_bounded(reader); !value) return value;
  }
  reader.leave();
  return c == '[' ? reader.end_array() : reader.end_object();
}

}  // namespace pm
