/*
 * Turns numbers into the text used in messages. A double is first reduced to its shortest digits
 * and a decimal exponent, and format_json_float then places the point, pads with zeros or writes
 * an exponent according to the size. Integers skip all that and are printed from their value or
 * their original text.
 */
#include "json/number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace pm {

namespace {

// Shortest round-trip digits and the decimal exponent of the first digit.
struct Digits {
  // Not null-terminated: `length` bounds the digits, of which a double's shortest form needs at
  // most 17.
  char text[32];
  int length = 0;
  int exponent = 0;
};

// 1.5e-7 is written as "1.5e-07", which becomes the digits "15" and the exponent -7.
Digits shortest_digits(double magnitude) {
  char buf[64];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  Digits d;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p)
    if (*p != '.') d.text[d.length++] = *p;
  if (p != end) {
    ++p;
    int exponent = 0;
    // std::from_chars does not accept a leading plus sign, so it is stepped over; a minus is left
    // for it to read.
    std::from_chars(p + (*p == '+' ? 1 : 0), end, exponent);
    d.exponent = exponent;
  }
  (void)ec;
  return d;
}

}  // namespace

std::string format_json_float(double value) {
  std::string out;
  // The sign is taken from the bit, not from a comparison, so negative zero gives "-0.0".
  if (std::signbit(value)) out += '-';
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    out += "0.0";
    return out;
  }
  if (!std::isfinite(magnitude)) {
    out += std::isnan(magnitude) ? "NaN" : "inf";
    return out;
  }
  const Digits d = shortest_digits(magnitude);
  const int length = d.length;
  // 1234.5 has digits "12345" and exponent 3, so kk is 4 and k is -1: the point falls inside the
  // digits.
  const int kk = d.exponent + 1;  // position of the decimal point after the first kk digits
  const int k = kk - length;      // exponent of the last digit
  const std::string_view digits(d.text, static_cast<std::size_t>(length));
  // 1e15 has kk 16 and is written out in full with ".0"; 1e16 has kk 17 and falls through to
  // "1e16".
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    // 0.0012 has digits "12" and kk -2, so two zeros go between the point and the digits. 1e-6 has
    // kk -5 and takes the exponent form.
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

std::string describe_json_number(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned:
      return "integer `" + std::to_string(number.unsigned_value) + "`";
    case JsonNumber::Kind::Negative:
      return "integer `" + std::to_string(number.negative_value) + "`";
    case JsonNumber::Kind::Wide:
      return "integer `" + std::string(number.wide_text) + "`";
    case JsonNumber::Kind::Float:
      break;
  }
  return "floating point `" + format_json_float(number.float_value) + "`";
}

}  // namespace pm
