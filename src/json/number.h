#pragma once
// A JSON number as the reader classifies it, and its text in messages.
#include <cstdint>
#include <string>

namespace pm {

struct JsonNumber {
  // Integers that fit are kept exact; a fraction, an exponent, a negative zero or an integer
  // beyond 64 bits becomes a float.
  enum class Kind : std::uint8_t { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0.0;
};

// The shortest text that reads back as the same double: plain digits with ".0" for integral
// values up to 17 digits, a decimal point inside the digits, "0.000ddd" down to 1e-5, and an
// exponent ("1e20", "1.5e-7") beyond that.
[[nodiscard]] std::string format_json_float(double value);

// What was found, for "invalid type" and "invalid value" messages: "integer `5`",
// "integer `-5`", "floating point `1.5`".
[[nodiscard]] std::string describe_json_number(const JsonNumber& number);

}  // namespace pm
