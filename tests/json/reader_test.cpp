/*
 * Runs the JSON reader over short texts and compares what it returns or, on failure, the whole
 * message with its line and column. The low-level steps are called directly, so a test has to keep
 * their order: a value is parsed where the reader stands, and blanks before the next one are
 * skipped first. Where a value is accepted, the offset shows how much was consumed. The columns in
 * the messages are byte counts, and whether the offending byte is included depends on the kind of
 * error.
 */
#include "json/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "json/number.h"

namespace pm {
namespace {

// Lines count from 1, and the column is the number of bytes already eaten on the line. The peek
// position counts the next byte too: after the two bytes of é it is 3 where the plain one is 2. At
// the end of the text there is no next byte and the two agree.
TEST(JsonReader, PositionsCountBytesOfTheLine) {
  JsonReader reader("ab\n\xC3\xA9z\n");
  EXPECT_EQ(reader.position(), (JsonPosition{1, 0}));
  for (int i = 0; i < 5; ++i) reader.eat();  // a b \n and the two bytes of é
  EXPECT_EQ(reader.position(), (JsonPosition{2, 2}));
  EXPECT_EQ(reader.peek_position(), (JsonPosition{2, 3}));
  reader.eat();
  reader.eat();  // the line feed: the next line has nothing yet
  EXPECT_EQ(reader.position(), (JsonPosition{3, 0}));
  EXPECT_EQ(reader.peek_position(), (JsonPosition{3, 0}));
  EXPECT_EQ(reader.error("x").text(), "x at line 3 column 0");
}

TEST(JsonReader, StringsDecodeEscapes) {
  JsonReader reader(R"("a\"\\\/\b\f\n\r\t\u0000\u00e9\ud83d\ude00z" "plain")");
  const auto s = reader.parse_string();
  ASSERT_TRUE(s.has_value()) << s.error().text();
  // The length is given because the text contains a NUL: ten single bytes, two for é, four for the
  // surrogate pair and the z make 17.
  EXPECT_EQ(*s, std::string_view("a\"\\/\b\f\n\r\t\0\xC3\xA9\xF0\x9F\x98\x80z", 17));
  // The quote is looked at but not eaten, so parse_string() still finds it as its first byte.
  ASSERT_EQ(reader.skip_whitespace(), '"');
  EXPECT_EQ(reader.parse_string(), "plain");
}

// A number with neither fraction nor exponent stays an integer whatever its size, except -0, which
// becomes a float and so keeps its sign. Floats too small for the type become 0.0, and a zero with
// a huge exponent is simply zero, not out of range.
TEST(JsonReader, NumbersKeepIntegersExact) {
  struct Case {
    std::string_view text;
    std::string_view described;
  };
  for (const Case& c : {
           Case{"0", "integer `0`"},
           Case{"18446744073709551615", "integer `18446744073709551615`"},
           // Integers beyond 64 bits stay integers, written with every digit.
           Case{"18446744073709551616", "integer `18446744073709551616`"},
           Case{"-9223372036854775808", "integer `-9223372036854775808`"},
           Case{"-9223372036854775809", "integer `-9223372036854775809`"},
           Case{"-18446744073709551616", "integer `-18446744073709551616`"},
           Case{"-0", "floating point `-0.0`"},
           Case{"1.5", "floating point `1.5`"},
           Case{"1E2", "floating point `100.0`"},
           Case{"1e-7", "floating point `1e-7`"},
           Case{"0.00001", "floating point `0.00001`"},
           Case{"1e16", "floating point `1e16`"},
           Case{"1e15", "floating point `1000000000000000.0`"},
           Case{"123.456e1", "floating point `1234.56`"},
           Case{"1e-400", "floating point `0.0`"},
           Case{"0e99999999999", "floating point `0.0`"},
       }) {
    JsonReader reader(c.text);
    const auto n = reader.parse_number();
    ASSERT_TRUE(n.has_value()) << c.text << ": " << n.error().text();
    EXPECT_EQ(describe_json_number(*n), c.described) << c.text;
    // The offset shows that the number was read to its end and not cut at a shorter valid one.
    EXPECT_EQ(reader.offset(), c.text.size()) << c.text;
  }
  // With 401 digits the value is far beyond the largest double, about 1.8e308, so it cannot have
  // passed through one on the way.
  const std::string huge = "1" + std::string(400, '0');
  JsonReader huge_integer(huge);
  const auto n = huge_integer.parse_number();
  ASSERT_TRUE(n.has_value()) << n.error().text();
  EXPECT_EQ(describe_json_number(*n), "integer `" + huge + "`");
  // Only a float can be out of range.
  JsonReader too_large("1e99999999999");
  // The text has 13 bytes, but the error stands at the tenth nine, the digit with which the
  // exponent passes 2147483647. The remaining digit is not read.
  EXPECT_EQ(too_large.parse_number().error().text(), "number out of range at line 1 column 12");
  // The same digits become a float through the two added characters, and 401 + 2 gives column 403.
  for (const std::string& text : {huge + ".0", huge + "e0"}) {
    JsonReader huge_float(text);
    EXPECT_EQ(huge_float.parse_number().error().text(), "number out of range at line 1 column 403")
        << text;
  }
}

// Scalars are consumed to describe them, so the column is their last byte: 4 for null. Lists and
// maps are named from their opening bracket alone, which stays unread, hence column 0. Text that
// is no value gives its own syntax error instead of the type message.
TEST(JsonReader, InvalidTypeDescribesWhatWasFound) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  for (const Case& c : {
           Case{"null", "invalid type: null, expected X at line 1 column 4"},
           Case{"true", "invalid type: boolean `true`, expected X at line 1 column 4"},
           Case{"false", "invalid type: boolean `false`, expected X at line 1 column 5"},
           Case{"-12", "invalid type: integer `-12`, expected X at line 1 column 3"},
           Case{R"("a\"b\t")", "invalid type: string \"a\\\"b\\t\", expected X at line 1 column 8"},
           Case{"[1]", "invalid type: sequence, expected X at line 1 column 0"},
           Case{"{}", "invalid type: map, expected X at line 1 column 0"},
           Case{"}", "expected value at line 1 column 1"},
           Case{"nil", "expected ident at line 1 column 2"},
       }) {
    JsonReader reader(c.text);
    EXPECT_EQ(reader.invalid_type("X").text(), c.message) << c.text;
  }
}

TEST(JsonReader, SkipValue) {
  // Valid values are skipped whole, however deep, and the reader stands after them.
  for (const std::string_view text : {"1", "-0.5e+3", R"("x\ud800")", "[]", "{}",
                                      R"([1, {"a": [null, true, {"b": {}}]}, "z"])"}) {
    JsonReader reader(text);
    EXPECT_TRUE(reader.skip_value().has_value()) << text;
    EXPECT_EQ(reader.offset(), text.size()) << text;
  }
  // Far more than the 127 levels that enter() allows: skip_value() called directly is not held to
  // that limit.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  JsonReader deep_reader(deep);
  EXPECT_TRUE(deep_reader.skip_value().has_value());

  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // A misplaced byte is counted in the column, as the second number in [1 2] at column 4. Bad
  // UTF-8 is reported at the closing quote, column 6, although the stray byte is the fifth,
  // because the string is checked once its end is found.
  for (const Case& c : {
           Case{"[1,]", "expected value at line 1 column 4"},
           Case{"[1 2]", "expected `,` or `]` at line 1 column 4"},
           Case{R"({"a" 1})", "expected `:` at line 1 column 6"},
           Case{R"({"a": 1 "b": 2})", "expected `,` or `}` at line 1 column 9"},
           Case{"{1: 2}", "key must be a string at line 1 column 2"},
           Case{"[", "EOF while parsing a list at line 1 column 1"},
           Case{"{", "EOF while parsing an object at line 1 column 1"},
           Case{"01", "invalid number at line 1 column 2"},
           Case{"1.e", "invalid number at line 1 column 3"},
           Case{"\"a\x01\"",
                "control character (\\u0000-\\u001F) found while parsing a string at line 1 column "
                "2"},
           Case{"[\"\xC3\xA9\xC3\"]", "invalid unicode code point at line 1 column 6"},
           Case{"", "EOF while parsing a value at line 1 column 0"},
       }) {
    JsonReader reader(c.text);
    const auto r = reader.skip_value();
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().text(), c.message) << c.text;
  }
}

TEST(JsonReader, DepthIsGivenBack) {
  // 127 levels can be open at once, and leaving gives a level back.
  const std::string text(300, '[');
  JsonReader reader(text);
  // The second round shows that leaving returns the levels and that the refused call did not keep
  // one. Both rounds make 256 calls of enter(), which the 300 brackets cover.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 127; ++i) ASSERT_TRUE(reader.enter().has_value()) << i;
    EXPECT_EQ(reader.enter().error().message, JSON_RECURSION_LIMIT_EXCEEDED);
    for (int i = 0; i < 127; ++i) reader.leave();
  }
}

TEST(JsonReader, EndOfText) {
  JsonReader blanks("1 \t\r\n");
  ASSERT_TRUE(blanks.parse_number().has_value());
  EXPECT_TRUE(blanks.end_of_text().has_value());
  // A form feed is not among the four blanks of JSON, so it counts as trailing text.
  JsonReader more("1 \f");
  ASSERT_TRUE(more.parse_number().has_value());
  EXPECT_EQ(more.end_of_text().error().text(), "trailing characters at line 1 column 3");
}

}  // namespace
}  // namespace pm
