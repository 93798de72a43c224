/*
 * Turns the text of a YAML scalar into a typed value, and values back into text for error
 * messages. resolve_scalar looks at the tag and style first and leaves plain scalars to
 * resolve_plain_scalar, which tries null, boolean, integer and float in that order and falls back
 * to a string. Integers beyond 64 bits keep their digits and radix instead of a number, and
 * decimal_text converts them only when a message is built. A value that does not fit its tag
 * becomes Mistagged, and yaml_scalar_mismatch later reports it with the tag's own expectation.
 */
#include "yaml/scalar.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "base/escape.h"

namespace pm {

namespace {

[[nodiscard]] constexpr int digit_value(char c, unsigned radix) noexcept {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'z')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    v = c - 'A' + 10;
  // Letters are mapped over the whole alphabet, so this check alone keeps digits inside the base:
  // 'g' gives 16 and is refused in base 16, '8' is refused in base 8.
  return v >= 0 && static_cast<unsigned>(v) < radix ? v : -1;
}

// An integer's sign, base and digits, without the base's prefix; nothing when the text is no
// integer. Leading zeros are digits like any other.
struct IntegerText {
  bool negative = false;
  unsigned radix = 10;
  // Not empty in a returned value, and every character is a valid digit of the radix.
  std::string_view digits;
};

std::optional<IntegerText> integer_text(std::string_view text) noexcept {
  IntegerText out;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    out.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  static constexpr struct {
    std::string_view prefix;
    unsigned radix;
  } PREFIXES[] = {{"0x", 16}, {"0o", 8}, {"0b", 2}};
  // The prefix is looked for after the sign and in lower case only: "-0x1F" gives negative, 16 and
  // "1F", while "0X1F" stays in base 10 and fails at the X.
  for (const auto& [prefix, radix] : PREFIXES) {
    if (text.starts_with(prefix)) {
      out.radix = radix;
      text.remove_prefix(prefix.size());
      break;
    }
  }
  // A lone sign or a bare prefix such as "0x" has no digits left here.
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (digit_value(c, out.radix) < 0) return std::nullopt;
  out.digits = text;
  return out;
}

// The value of the digits when it fits in 64 bits.
std::optional<std::uint64_t> magnitude(const IntegerText& t) noexcept {
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : t.digits) {
    const auto d = static_cast<std::uint64_t>(digit_value(c, t.radix));
    // Tests before multiplying, since the product could wrap. In base 10 with value
    // 1844674407370955161, the digit 5 still passes and gives the 64-bit maximum, while 6 lowers
    // the bound by one and is refused.
    if (value > (MAX - d) / t.radix) return std::nullopt;
    value = value * t.radix + d;
  }
  return value;
}

[[nodiscard]] bool starts_with_sign(std::string_view text) noexcept {
  return !text.empty() && (text[0] == '+' || text[0] == '-');
}

// A finite decimal float: [sign] (digits [. digits*] | . digits) [e [sign] digits]. Values too
// large for a double are not floats; values too small are zero.
std::optional<double> parse_decimal_float(std::string_view text) noexcept {
  // The grammar is checked by hand because std::from_chars also accepts words such as "inf" and
  // stops quietly at trailing characters.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t mantissa = i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++int_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++frac_digits;
  }
  // Refuses texts such as "." and "e5". From here on the text has at least one character, so
  // text[0] below is valid.
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t exp_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const bool negative = text[0] == '-';
  // The sign is cut off because std::from_chars does not take a leading plus; a minus is applied
  // again at the end.
  std::string_view body = text.substr(mantissa);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  (void)ptr;
  // std::from_chars reports too large and too small alike and leaves the value unchanged. For
  // "1e400" the place is 0 + 400, an overflow; for "0.001e-400" it is -3 - 400, which becomes
  // zero.
  if (ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow by the first significant digit's place and the exponent.
    long long place = 0;
    std::size_t j = 0;
    bool seen = false;
    long long ints = 0;
    for (; j < body.size() && body[j] >= '0' && body[j] <= '9'; ++j) {
      seen |= body[j] != '0';
      if (seen) ++ints;
    }
    if (seen) {
      place = ints - 1;
    } else if (j < body.size() && body[j] == '.') {
      ++j;
      long long zeros = 0;
      while (j < body.size() && body[j] == '0') ++zeros, ++j;
      place = -zeros - 1;
    }
    const std::size_t e = body.find_first_of("eE");
    if (e != std::string_view::npos) {
      std::size_t k = e + 1;
      bool neg = false;
      if (k < body.size() && (body[k] == '-' || body[k] == '+')) neg = body[k++] == '-';
      long long exponent = 0;
      // The cap keeps a very long exponent from overflowing while leaving it far outside the range
      // of a double.
      for (; k < body.size(); ++k)
        exponent = std::min<long long>(exponent * 10 + (body[k] - '0'), 1LL << 40);
      place += neg ? -exponent : exponent;
    }
    if (place > 0) return std::nullopt;
    value = 0.0;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> parse_yaml_float(std::string_view text) noexcept {
  std::string_view unpositive = text;
  if (!unpositive.empty() && unpositive[0] == '+') {
    unpositive.remove_prefix(1);
    // parse_decimal_float accepts a sign of its own, so without this test "+-1" would be read as
    // -1.
    if (starts_with_sign(unpositive)) return std::nullopt;
  }
  if (unpositive == ".inf" || unpositive == ".Inf" || unpositive == ".INF")
    return std::numeric_limits<double>::infinity();
  if (text == "-.inf" || text == "-.Inf" || text == "-.INF")
    return -std::numeric_limits<double>::infinity();
  // Compared with the whole text, so a signed NaN such as "+.nan" is no float.
  if (text == ".nan" || text == ".NaN" || text == ".NAN")
    return std::numeric_limits<double>::quiet_NaN();
  return parse_decimal_float(unpositive);
}

// Leaves `out` untouched when it returns false, which lets resolve_plain_scalar go on with the
// same object.
bool resolve_integer(std::string_view text, YamlScalarValue& out) noexcept {
  const auto t = integer_text(text);
  if (!t) return false;
  const auto m = magnitude(*t);
  constexpr std::uint64_t I64_MAGNITUDE = std::uint64_t{1} << 63;
  if (m && !t->negative) {
    out.kind = YamlScalarValue::Kind::Unsigned;
    out.unsigned_value = *m;
  } else if (m && *m <= I64_MAGNITUDE) {
    out.kind = YamlScalarValue::Kind::Signed;
    // Subtracting in unsigned arithmetic also covers a magnitude of 2^63, whose signed negation
    // would overflow. "-0" comes through here as well and is Signed, not Unsigned.
    out.signed_value = static_cast<std::int64_t>(0 - *m);
  } else {
    out.kind =
        t->negative ? YamlScalarValue::Kind::WideSigned : YamlScalarValue::Kind::WideUnsigned;
    // Only the digits are kept; the kind carries the sign and the radix stands for the prefix.
    out.text = t->digits;
    out.radix = t->radix;
  }
  return true;
}

// Digits in base 2, 8, 10 or 16 written in base 10, without leading zeros. Other bases go in
// by groups of at most 30 bits into limbs of nine decimal digits: quadratic in the length, which
// the rulebook's size bounds.
std::string decimal_text(std::string_view digits, unsigned radix) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return "0";
  digits.remove_prefix(first);
  if (radix == 10) return std::string(digits);
  const unsigned bits = radix == 16 ? 4 : radix == 8 ? 3 : 1;
  // Seven hexadecimal, ten octal or thirty binary digits. A limb below 10^9 times at most 2^30,
  // plus the carry, stays within 64 bits.
  const std::size_t group = 30 / bits;
  constexpr std::uint64_t LIMB = 1'000'000'000;
  std::vector<std::uint32_t> limbs;  // least significant first
  // Each group multiplies the number so far by its scale and adds its own value. For hexadecimal
  // "100000000", the group "1000000" leaves the limb 16777216; the group "00" scales it by 256 to
  // 4294967296, stored as 294967296 with 4 carried into a new limb.
  for (std::size_t i = 0; i < digits.size(); i += group) {
    const std::string_view part = digits.substr(i, group);
    std::uint64_t carry = 0;
    for (const char c : part)
      carry = carry * radix + static_cast<std::uint64_t>(digit_value(c, radix));
    const std::uint64_t scale = std::uint64_t{1} << (bits * part.size());
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t v = limb * scale + carry;
      limb = static_cast<std::uint32_t>(v % LIMB);
      carry = v / LIMB;
    }
    for (; carry; carry /= LIMB) limbs.push_back(static_cast<std::uint32_t>(carry % LIMB));
  }
  // There is at least one limb, because the leading zeros are gone and the first group is
  // therefore not zero.
  std::string out = std::to_string(limbs.back());
  for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
    const std::string part = std::to_string(*limb);
    // Lower limbs need their zeros back: 42 stands for "000000042" unless it is the top limb.
    out.append(9 - part.size(), '0');
    out += part;
  }
  return out;
}

YamlScalarValue mistagged(std::string_view text, std::string_view expectation) noexcept {
  YamlScalarValue v;
  v.kind = YamlScalarValue::Kind::Mistagged;
  v.text = text;
  v.tag_expectation = expectation;
  return v;
}

}  // namespace

// The empty text is not matched here. resolve_plain_scalar adds that case itself, so an empty
// scalar under the null tag is Mistagged.
bool is_yaml_null(std::string_view text) noexcept {
  return text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::optional<bool> parse_yaml_bool(std::string_view text) noexcept {
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  return std::nullopt;
}

std::optional<YamlScalarValue> parse_yaml_unsigned(std::string_view text) noexcept {
  YamlScalarValue out;
  // The kind follows the sign as written, so "+5" passes and "-0" does not. Values beyond 64 bits
  // pass as WideUnsigned.
  if (!resolve_integer(text, out) || (out.kind != YamlScalarValue::Kind::Unsigned &&
                                      out.kind != YamlScalarValue::Kind::WideUnsigned))
    return std::nullopt;
  return out;
}

YamlScalarValue resolve_plain_scalar(std::string_view text) noexcept {
  YamlScalarValue out;
  // Null, booleans and numbers all start with one of these; most words do not.
  static constexpr std::string_view STARTS = "~nNtTfF+-.0123456789";
  // A spelling added to the null, boolean or number parsers needs its first character in STARTS,
  // or it would end here as a string.
  if (!text.empty() && STARTS.find(text[0]) == std::string_view::npos) {
    out.kind = YamlScalarValue::Kind::String;
    out.text = text;
    return out;
  }
  if (text.empty() || is_yaml_null(text)) {
    out.kind = YamlScalarValue::Kind::Null;
    return out;
  }
  if (const auto b = parse_yaml_bool(text)) {
    out.kind = YamlScalarValue::Kind::Bool;
    out.boolean = *b;
    return out;
  }
  // Integers go before floats because parse_yaml_float accepts "12" too. "1e5" is no integer,
  // since 'e' is not a decimal digit, and becomes a float.
  if (resolve_integer(text, out)) return out;
  if (const auto f = parse_yaml_float(text)) {
    out.kind = YamlScalarValue::Kind::Float;
    out.float_value = *f;
    return out;
  }
  out.kind = YamlScalarValue::Kind::String;
  out.text = text;
  return out;
}

YamlScalarValue resolve_scalar(std::string_view text, std::string_view tag,
                               YamlScalarStyle style) noexcept {
  const bool plain = style == YamlScalarStyle::Plain;
  if (!tag.empty()) {
    YamlScalarValue out;
    // The four tags compared here apply in any style, so a quoted "5" tagged as an integer is
    // still an integer.
    if (tag == YAML_TAG_BOOL) {
      const auto b = parse_yaml_bool(text);
      if (!b) return mistagged(text, "a boolean");
      out.kind = YamlScalarValue::Kind::Bool;
      out.boolean = *b;
      return out;
    }
    if (tag == YAML_TAG_INT) {
      if (!resolve_integer(text, out)) return mistagged(text, "an integer");
      return out;
    }
    if (tag == YAML_TAG_FLOAT) {
      const auto f = parse_yaml_float(text);
      if (!f) return mistagged(text, "a float");
      out.kind = YamlScalarValue::Kind::Float;
      out.float_value = *f;
      return out;
    }
    if (tag == YAML_TAG_NULL) {
      if (!is_yaml_null(text)) return mistagged(text, "null");
      out.kind = YamlScalarValue::Kind::Null;
      return out;
    }
    // A local tag does not fix the type, so a plain scalar under it is resolved by its content.
    if (tag[0] == '!' && plain) return resolve_plain_scalar(text);
  } else if (plain) {
    return resolve_plain_scalar(text);
  }
  // Reached by quoted and block scalars without one of the four tags, and by plain ones under
  // another tag that is not local.
  YamlScalarValue out;
  out.kind = YamlScalarValue::Kind::String;
  out.text = text;
  return out;
}

std::string format_yaml_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string out;
  // Uses the sign bit rather than a comparison, so that negative zero prints as "-0.0".
  if (std::signbit(value)) out += '-';
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    out += "0.0";
    return out;
  }
  char buf[64];
  // Gives the shortest digits that read back as the same double. The code below takes digits and
  // exponent apart and writes the number without an exponent; the buffer is ample for this form.
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  (void)ec;
  std::string digits;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = 0;
  if (p != end) {
    ++p;
    // The plus is skipped because std::from_chars refuses it; a minus is read as part of the
    // number.
    std::from_chars(p + (*p == '+' ? 1 : 0), end, exponent);
  }
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  // The point falls after, inside or before the digits: 150 has "15" and point 3, giving "150.0";
  // 2.5 has "25" and point 1; 0.00125 has "125" and point -2, so two zeros follow "0.".
  if (point >= length) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0) {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  }
  return out;
}

std::string describe_yaml_scalar(const YamlScalarValue& value) {
  using Kind = YamlScalarValue::Kind;
  switch (value.kind) {
    case Kind::Null:
      return "unit value";
    case Kind::Bool:
      return value.boolean ? "boolean `true`" : "boolean `false`";
    case Kind::Unsigned:
      return "integer `" + std::to_string(value.unsigned_value) + "`";
    case Kind::Signed:
      return "integer `" + std::to_string(value.signed_value) + "`";
    case Kind::WideUnsigned:
      return "integer `" + decimal_text(value.text, value.radix) + "`";
    case Kind::WideSigned:
      // The stored digits carry no sign, so the minus is written here.
      return "integer `-" + decimal_text(value.text, value.radix) + "`";

    case Kind::Float:
      return "floating point `" + format_yaml_float(value.float_value) + "`";
    case Kind::String:
    case Kind::Mistagged:
      break;
  }
  return "string " + escape_debug(value.text);
}

std::string yaml_scalar_mismatch(const YamlScalarValue& value, std::string_view expected) {
  std::string message;
  // The tag's expectation replaces the caller's: "abc" tagged as an integer reports "expected an
  // integer" whatever `expected` says.
  if (value.kind == YamlScalarValue::Kind::Mistagged) {
    message = "invalid value: string " + escape_debug(value.text) + ", expected ";
    message += value.tag_expectation;
    return message;
  }
  message = "invalid type: " + describe_yaml_scalar(value) + ", expected ";
  message += expected;
  return message;
}

}  // namespace pm
