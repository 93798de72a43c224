/*
 * Checks the text appended by the JSON string, number, bool and null writers against exact output,
 * and feeds one escaped string back through JsonReader.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"

namespace pm {
namespace {

TEST(JsonWriter, StringEscapesOnlyWhatMustBe) {
  std::string out;
  // The explicit length 16 keeps the final NUL byte in the view; built from the literal alone, it
  // would stop there.
  append_json_string(out, std::string_view("q\"b\\\b\t\n\f\r\x01\x1f\x7f/\xC3\xA9\0", 16));
  EXPECT_EQ(out, "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f/\xC3\xA9\\u0000\"");
}

TEST(JsonWriter, StringsReadBack) {
  std::string text;
  for (int c = 0; c < 0x80; ++c) text += static_cast<char>(c);
  text += "\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::string out;
  append_json_string(out, text);
  JsonReader reader(out);
  const auto back = reader.parse_string();
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_EQ(*back, text);
  EXPECT_EQ(reader.offset(), out.size());
}

TEST(JsonWriter, Numbers) {
  std::string out;
  append_json_u64(out, 18446744073709551615u);
  out += ',';
  // The minimum is written as a subtraction because 9223372036854775808 does not fit a signed
  // 64-bit literal.
  append_json_i64(out, -9223372036854775807 - 1);
  out += ',';
  append_json_u64(out, 0);
  out += ',';
  append_json_bool(out, true);
  out += ',';
  append_json_null(out);
  EXPECT_EQ(out, "18446744073709551615,-9223372036854775808,0,true,null");
}

}  // namespace
}  // namespace pm
