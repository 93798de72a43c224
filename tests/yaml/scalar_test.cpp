#include "yaml/scalar.h"

#include <gtest/gtest.h>

#include <string>

namespace pm {
namespace {

TEST(YamlScalar, PlainScalarsTakeTheirTypes) {
  struct Case {
    std::string_view text;
    std::string_view described;
  };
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
           Case{"18446744073709551616", "integer `18446744073709551616` as u128"},
           Case{"-9223372036854775809", "integer `-9223372036854775809` as i128"},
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
    EXPECT_EQ(describe_yaml_scalar(resolve_plain_scalar(c.text)), c.described) << c.text;
  }
}

TEST(YamlScalar, StyleAndTags) {
  EXPECT_EQ(describe_yaml_scalar(resolve_scalar("5", "", YamlScalarStyle::DoubleQuoted)),
            "string \"5\"");
  EXPECT_EQ(describe_yaml_scalar(resolve_scalar("5", "!local", YamlScalarStyle::Plain)),
            "integer `5`");
  EXPECT_EQ(
      describe_yaml_scalar(resolve_scalar("5", "tag:yaml.org,2002:str", YamlScalarStyle::Plain)),
      "string \"5\"");
  EXPECT_EQ(describe_yaml_scalar(resolve_scalar("5", YAML_TAG_INT, YamlScalarStyle::SingleQuoted)),
            "integer `5`");
  EXPECT_EQ(yaml_scalar_mismatch(resolve_scalar("x", YAML_TAG_BOOL, YamlScalarStyle::Plain), "u16"),
            "invalid value: string \"x\", expected a boolean");
  EXPECT_EQ(yaml_scalar_mismatch(resolve_plain_scalar("-3"), "u16"),
            "invalid type: integer `-3`, expected u16");
}

TEST(YamlScalar, UnsignedForms) {
  EXPECT_EQ(parse_yaml_unsigned("65535"), 65535u);
  EXPECT_EQ(parse_yaml_unsigned("0xFFFFFFFFFFFFFFFF"), 18446744073709551615u);
  EXPECT_EQ(parse_yaml_unsigned("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_yaml_unsigned("-1"), std::nullopt);
  EXPECT_EQ(parse_yaml_unsigned("++1"), std::nullopt);
  EXPECT_EQ(parse_yaml_unsigned("0"), 0u);
  EXPECT_EQ(parse_yaml_unsigned("00"), 0u);
  EXPECT_EQ(parse_yaml_unsigned("+01"), 1u);
  EXPECT_EQ(parse_yaml_unsigned("0070000"), 70000u);
  EXPECT_EQ(parse_yaml_unsigned("+"), std::nullopt);
  EXPECT_EQ(parse_yaml_unsigned("0x"), std::nullopt);
}

}  // namespace
}  // namespace pm
