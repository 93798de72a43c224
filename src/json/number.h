#pragma once
// A JSON number as the reader classifies it, and its text in messages.
#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

struct JsonNumber {
  // A number without fraction or exponent is an integer however many digits it has: one that
  // fits 64 bits is kept as its value, a wider one as its text. A fraction, an exponent or a
  // negative zero makes a float.
  enum class Kind : std::uint8_t { Unsigned, Negative, Wide, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  // The digits as written, with the sign of a negative one; the view is into the reader's text.
  std::string_view wide_text;
  double float_value = 0.0;
};

// The shortest text that reads back as the same double: plain digits with ".0" for integral
// values up to 17 digits, a decimal point inside the digits, "0.000ddd" down to 1e-5, and an
// exponent ("1e20", "1.5e-7") beyond that.
[[nodiscard]] std::string format_json_float(double value);

// What was found, for "invalid type" and "invalid value" messages: "integer `5`",
// "integer `-5`", "integer `123456789012345678901234567890`", "floating point `1.5`".
[[nodiscard]] std::string describe_json_number(const JsonNumber& number);

}  // namespace pm
