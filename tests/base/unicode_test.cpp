#include "base/unicode.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(Unicode, Properties) {
  for (char32_t c : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                     0x205F, 0x3000})
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {0x08, 0x0E, 0x200B, 0xFEFF, 0x41}) EXPECT_FALSE(is_white_space(c));

  EXPECT_TRUE(is_printable(U' '));
  EXPECT_TRUE(is_printable(U'a'));
  EXPECT_TRUE(is_printable(0x20AC));
  for (char32_t c : {0x00, 0x1F, 0x7F, 0xA0, 0xAD, 0x200B, 0x2028, 0xD800, 0xE000, 0x0378})
    EXPECT_FALSE(is_printable(c)) << std::hex << static_cast<unsigned>(c);

  EXPECT_TRUE(is_grapheme_extend(0x0301));
  EXPECT_TRUE(is_grapheme_extend(0x200C));
  EXPECT_FALSE(is_grapheme_extend(U'e'));
}

TEST(Unicode, LowercaseFull) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"Snap LEFT", "snap left"},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                  // ÉTÉ -> été
      {"\xC4\xB0", "i\xCC\x87"},                                   // İ -> i + combining dot
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},                    // ΟΣ -> ος (final)
      {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},                    // ΣΟ -> σο
      {"\xCE\xA3", "\xCF\x83"},                                    // a lone sigma is not final
      {"\xCE\x9F\xCE\xA3 x", "\xCE\xBF\xCF\x82 x"},                // final before a blank
      {"\xCE\x9F\xCE\xA3'\xCE\x9F", "\xCE\xBF\xCF\x83'\xCE\xBF"},  // case-ignorable inside
      {"\xE2\x84\xAA", "k"},                                       // Kelvin sign
      {"a\xFF"
       "B",
       "a\xFF"
       "b"},  // invalid bytes kept
  };
  for (const Case& c : cases) EXPECT_EQ(to_lower_full(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Unicode, UpperFirstMapsOnlyTheFirstCharacter) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"snap left", "Snap left"},
      {"Snap left", "Snap left"},
      {"1 step", "1 step"},
      {" x", " x"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // e acute
      {"\xC3\x9F"
       "a",
       "SSa"},                                     // sharp s: two letters
      {"\xEF\xAC\x81x", "FIx"},                    // the fi ligature
      {"\xCE\x90", "\xCE\x99\xCC\x88\xCC\x81"},    // iota with both marks: three characters
      {"\xC7\x86", "\xC7\x84"},                    // dz caron: upper case, not title case
      {"\xCF\x82", "\xCE\xA3"},                    // final sigma
      {"\xE2\x93\x90", "\xE2\x92\xB6"},            // circled a
      {"\xF0\x9E\xA4\xA2x", "\xF0\x9E\xA4\x80x"},  // Adlam, four bytes
      {"\xFF"
       "a",
       "\xFF"
       "a"},                             // an invalid first byte is kept
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},  // no case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_upper_first(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(Unicode, TrimWhiteSpace) {
  EXPECT_EQ(trim_white_space("\xE3\x80\x80 a b\t\xC2\x85"), "a b");
  EXPECT_EQ(trim_white_space(" \n "), "");
  EXPECT_EQ(trim_white_space("x"), "x");
}

}  // namespace
}  // namespace pm
