/*
 * Checks UTF-8 decoding, validation, encoding and ASCII detection against fixed byte strings, with
 * no state shared between the tests. Malformed input must give the replacement character, a
 * cleared valid flag and a nonzero length.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(Utf8, DecodesValidAndRejectsMalformed) {
  struct Case {
    std::string_view bytes;
    char32_t cp;
    std::size_t length;
    bool valid;
  };
  // A malformed entry's length covers the bytes that could still begin a character: E2 82 is a
  // sound prefix, so 2, while after E0 the byte 80 is already out of range, so 1.
  const Case cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xC0\xAF", REPLACEMENT_CHARACTER, 1, false},          // overlong lead
      {"\xE0\x80\xAF", REPLACEMENT_CHARACTER, 1, false},      // overlong three-byte
      {"\xED\xA0\x80", REPLACEMENT_CHARACTER, 1, false},      // surrogate
      {"\xF4\x90\x80\x80", REPLACEMENT_CHARACTER, 1, false},  // above U+10FFFF
      {"\xE2\x82", REPLACEMENT_CHARACTER, 2, false},          // truncated
      {"\xE2\x82Z", REPLACEMENT_CHARACTER, 2, false},         // bad continuation
      {"\x80", REPLACEMENT_CHARACTER, 1, false},
  };
  for (const Case& c : cases) {
    const Decoded d = decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.code_point, c.cp) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.valid, c.valid) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, FirstInvalidAndRoundTrip) {
  EXPECT_EQ(first_invalid_utf8("ab\xC3\xA9"), std::nullopt);
  // a and b take offsets 0 and 1, C3 A9 takes 2 and 3, so the stray FF is at 4.
  EXPECT_EQ(first_invalid_utf8("ab\xC3\xA9\xFF"), 4u);
  std::string out;
  // One code point for each encoded length, from one byte to four.
  for (char32_t c : {U'a', char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F600}})
    append_utf8(out, c);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// A byte of 0x80 or above anywhere, in the words read eight at a time or in the tail, is seen.
TEST(Utf8, IsAsciiSeesAHighByteAnywhere) {
  EXPECT_TRUE(is_ascii(""));
  // 19 bytes make two words of eight and a tail of three; 7F is the highest ASCII value.
  const std::string plain(19, '\x7F');
  EXPECT_TRUE(is_ascii(plain));
  for (std::size_t at = 0; at < plain.size(); ++at) {
    std::string text = plain;
    // 80 is the lowest value with the top bit set.
    text[at] = '\x80';
    EXPECT_FALSE(is_ascii(text)) << at;
  }
}

}  // namespace
}  // namespace pm
