#pragma once
// What a scalar means when nothing but its text, style and tag decide: the null forms, the
// booleans, integers in four bases, floats, and strings for everything else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/events.h"

namespace pm {

inline constexpr std::string_view YAML_TAG_BOOL = "tag:yaml.org,2002:bool";
inline constexpr std::string_view YAML_TAG_INT = "tag:yaml.org,2002:int";
inline constexpr std::string_view YAML_TAG_FLOAT = "tag:yaml.org,2002:float";
inline constexpr std::string_view YAML_TAG_NULL = "tag:yaml.org,2002:null";

struct YamlScalarValue {
  enum class Kind : std::uint8_t {
    Null,
    Bool,
    Unsigned,      // fits in 64 bits
    Signed,        // negative (or -0), fits in 64 bits
    WideUnsigned,  // wider than 64 bits, any width
    WideSigned,    // negative, wider than 64 bits
    Float,
    String,
    Mistagged,  // a core-schema tag on text of another kind
  };
  Kind kind = Kind::String;
  bool boolean = false;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0.0;
  // String and Mistagged: the scalar's text. WideUnsigned and WideSigned: the digits, without
  // sign and prefix, in base `radix`.
  std::string_view text;
  unsigned radix = 10;
  std::string_view tag_expectation;  // Mistagged: "a boolean", "an integer", "a float", "null"
};

[[nodiscard]] bool is_yaml_null(std::string_view text) noexcept;  // ~ null Null NULL
[[nodiscard]] std::optional<bool> parse_yaml_bool(std::string_view text) noexcept;
// Decimal, or 0x / 0o / 0b digits, with an optional leading "+"; leading zeros are allowed.
// An Unsigned value, or a WideUnsigned one above 64 bits.
[[nodiscard]] std::optional<YamlScalarValue> parse_yaml_unsigned(std::string_view text) noexcept;

// A plain scalar without a tag (or with a local one): empty and the null forms are null, then
// booleans, integers, floats; anything else is a string.
[[nodiscard]] YamlScalarValue resolve_plain_scalar(std::string_view text) noexcept;
// A scalar with its style and tag: the core-schema tags force their kind, quoted and block
// scalars are strings.
[[nodiscard]] YamlScalarValue resolve_scalar(std::string_view text, std::string_view tag,
                                             YamlScalarStyle style) noexcept;

// What was found, for messages: "unit value", "boolean `true`", "integer `5`" (in base 10,
// whatever its width), "floating point `1.5`", "string \"text\"".
[[nodiscard]] std::string describe_yaml_scalar(const YamlScalarValue& value);

// "invalid type: {found}, expected {expected}", or for a mistagged scalar
// "invalid value: string \"text\", expected {what its tag wants}".
[[nodiscard]] std::string yaml_scalar_mismatch(const YamlScalarValue& value,
                                               std::string_view expected);

// A float in messages: all its digits without an exponent, and ".0" when it has no point;
// "inf", "-inf" and "NaN" as they are.
[[nodiscard]] std::string format_yaml_float(double value);

}  // namespace pm
