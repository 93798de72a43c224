/*
 * Checks how YAML scalar text becomes a typed value, mostly by comparing a printed description
 * that holds both the type and the normalised value. Bare text goes through resolve_plain_scalar,
 * text with a tag or quoting style through resolve_scalar, and unsigned parsing through the
 * unsigned_form helper. The tests share no state, so table rows can be added or reordered freely.
 */
#include "yaml/scalar.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pm {
namespace {

TEST(YamlScalar, PlainScalarsTakeTheirTypes) {
  struct Case {
    std::string_view text;
    std::string_view described;
  };
  // Spelling decides the type: "Null" is a null but "nULL" stays a string. Leading zeros stay
  // decimal, so 007 is 7, while 0o17 is 1*8+7 = 15. A sign must precede the radix prefix. Integers
  // past 64 bits remain integers, but 1e400, too large for a double, falls back to a string.
  for (const Case& c : {
           Case{"", "unit value"},
           Case{"~", "unit value"},
           Case{"Null", "unit value"},
           Case{"nULL", "string \"nULL\""},
           Case{"TRUE", "boolean `true`"},
           Case{"False", "boolean `false`"},
           Case{"yes", "string \"yes\""},
           Case{"5", "integer `5`"},
           Case{"+5", "integer `5`"},
           Case{"0x1F", "integer `31`"},
           Case{"0o17", "integer `15`"},
           Case{"0b101", "integer `5`"},
           Case{"+0x10", "integer `16`"},
           Case{"0x+1", "string \"0x+1\""},
           Case{"007", "integer `7`"},
           Case{"+007", "integer `7`"},
           Case{"-007", "integer `-7`"},
           Case{"00", "integer `0`"},
           Case{"0x007", "integer `7`"},
           Case{"007.5", "floating point `7.5`"},
           Case{"0 7", "string \"0 7\""},
           Case{"-5", "integer `-5`"},
           Case{"-0", "integer `0`"},
           Case{"-0x10", "integer `-16`"},
           Case{"18446744073709551616", "integer `18446744073709551616`"},
           Case{"-9223372036854775809", "integer `-9223372036854775809`"},
           Case{"-0x8000000000000000", "integer `-9223372036854775808`"},
           Case{"1.5", "floating point `1.5`"},
           Case{"1e20", "floating point `100000000000000000000.0`"},
           Case{"1e-7", "floating point `0.0000001`"},
           Case{"-.5", "floating point `-0.5`"},
           Case{"5.", "floating point `5.0`"},
           Case{".inf", "floating point `inf`"},
           Case{"-.Inf", "floating point `-inf`"},
           Case{".NaN", "floating point `NaN`"},
           Case{"1e400", "string \"1e400\""},
           Case{"inf", "string \"inf\""},
           Case{"1_000", "string \"1_000\""},
           Case{"a\tb\"", "string \"a\\tb\\\"\""},
       }) {
    // Streaming the text names the failing row, and EXPECT lets the remaining rows run.
    EXPECT_EQ(describe_yaml_scalar(resolve_plain_scalar(c.text)), c.described) << c.text;
  }
}

TEST(YamlScalar, StyleAndTags) {
  // With no tag, quoting alone keeps digits a string.
  EXPECT_EQ(describe_yaml_scalar(resolve_scalar("5", "", YamlScalarStyle::DoubleQuoted)),
            "string \"5\"");
  // A local tag leaves the plain rules in force.
  EXPECT_EQ(describe_yaml_scalar(resolve_scalar("5", "!local", YamlScalarStyle::Plain)),
            "integer `5`");
  EXPECT_EQ(
      describe_yaml_scalar(resolve_scalar("5", "tag:yaml.org,2002:str", YamlScalarStyle::Plain)),
      "string \"5\"");
  // An explicit int tag outweighs the quotes.
  EXPECT_EQ(describe_yaml_scalar(resolve_scalar("5", YAML_TAG_INT, YamlScalarStyle::SingleQuoted)),
            "integer `5`");
  // When the text does not fit its own tag, the message expects the tag's type and not the
  // caller's "u16".
  EXPECT_EQ(yaml_scalar_mismatch(resolve_scalar("x", YAML_TAG_BOOL, YamlScalarStyle::Plain), "u16"),
            "invalid value: string \"x\", expected a boolean");
  EXPECT_EQ(yaml_scalar_mismatch(resolve_plain_scalar("-3"), "u16"),
            "invalid type: integer `-3`, expected u16");
}

// The value of an unsigned form, what a wider one is described as, or "none".
std::string unsigned_form(std::string_view text) {
  const auto v = parse_yaml_unsigned(text);
  if (!v) return "none";
  // Bare digits mean the value fitted the Unsigned kind; wider values print as "integer `...`", so
  // the tables can tell 18446744073709551615 from the next number up.
  if (v->kind == YamlScalarValue::Kind::Unsigned) return std::to_string(v->unsigned_value);
  return describe_yaml_scalar(*v);
}

TEST(YamlScalar, UnsignedForms) {
  const std::string two_to_128 = "integer `340282366920938463463374607431768211456`";
  // Owns its strings because some rows are built at run time; views of those temporaries could
  // dangle inside the loop.
  struct Case {
    std::string text;
    std::string form;
  };
  // Rows sit on both sides of 2^64 and 2^128 in several radixes: 0o2 followed by 21 zeros is
  // 2*8^21 = 2^64. Leading zeros must not count towards the width.
  for (const Case& c : {
           Case{"65535", "65535"},
           Case{"0", "0"},
           Case{"00", "0"},
           Case{"+01", "1"},
           Case{"0070000", "70000"},
           Case{"0xFFFFFFFFFFFFFFFF", "18446744073709551615"},
           Case{"18446744073709551616", "integer `18446744073709551616`"},
           Case{"+00018446744073709551616", "integer `18446744073709551616`"},
           Case{"0x10000000000000000", "integer `18446744073709551616`"},
           Case{"0o2" + std::string(21, '0'), "integer `18446744073709551616`"},
           Case{"0b1" + std::string(64, '0'), "integer `18446744073709551616`"},
           Case{"0x" + std::string(32, 'F'), "integer `340282366920938463463374607431768211455`"},
           Case{"0x0001" + std::string(32, '0'), two_to_128},
           Case{"340282366920938463463374607431768211456", two_to_128},
           // 10^45: limbs of nine digits that are all zero.
           Case{"0x2CD76FE086B93CE2F768A00B22A00000000000",
                "integer `1" + std::string(45, '0') + "`"},
           Case{"-1", "none"},
           Case{"++1", "none"},
           Case{"+", "none"},
           Case{"0x", "none"},
           Case{"0x+1", "none"},
           Case{"0b102", "none"},
           Case{"1_000", "none"},
       }) {
    EXPECT_EQ(unsigned_form(c.text), c.form) << c.text;
  }
}

}  // namespace
}  // namespace pm
