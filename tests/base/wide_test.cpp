/*
 * Checks conversion between UTF-8 and UTF-16 both ways, holding the wchar_t and char16_t forms to
 * the same results. Two tables fix the expected units and bytes, bad input included, and the last
 * test chains both directions.
 */
#include "base/wide.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "base/utf8.h"

namespace pm {
namespace {

// Makes one code unit per number, so lone surrogates, which a literal's universal character names
// cannot express, can be written.
std::wstring units(std::initializer_list<unsigned> list) {
  std::wstring out;
  for (unsigned u : list) out.push_back(static_cast<wchar_t>(u));
  return out;
}

TEST(Wide, EncodesUtf8AsUtf16) {
  struct Case {
    std::string_view utf8;
    std::wstring wide;
  };
  // The b after FF is spelled \x62 because a plain b would be read as another hex digit of the
  // escape. The cut-off E2 82 gives one U+FFFD, not two.
  const Case cases[] = {
      {"", units({})},
      {"C:\\Users\\a", units({'C', ':', '\\', 'U', 's', 'e', 'r', 's', '\\', 'a'})},
      {"\xC3\xA9\xE2\x82\xAC", units({0xE9, 0x20AC})},
      {"\xF0\x9F\x98\x80!", units({0xD83D, 0xDE00, '!'})},       // astral: a surrogate pair
      {std::string_view("a\0b", 3), units({'a', 0, 'b'})},       // NUL copied, ends it for Windows
      {"a\xFF\x62\xE2\x82", units({'a', 0xFFFD, 'b', 0xFFFD})},  // bytes that are not UTF-8
  };
  for (const Case& c : cases) {
    const std::wstring w = to_wide(c.utf8);
    EXPECT_EQ(w, c.wide) << testing::PrintToString(c.utf8);
    EXPECT_EQ(w.c_str()[w.size()], L'\0');
    const std::u16string u = to_utf16(c.utf8);
    // Stops here on a mismatch, since the loop below indexes w by the size of u.
    ASSERT_EQ(u.size(), w.size());
    for (std::size_t i = 0; i < u.size(); ++i) EXPECT_EQ(unsigned(u[i]), unsigned(w[i]));
  }
}

TEST(Wide, DecodesUtf16AndReplacesUnpairedSurrogates) {
  struct Case {
    std::wstring wide;
    std::string_view utf8;
  };
  // A bad unit must not swallow its successor: in D800 D800 DC00 only the first is replaced, and
  // the other two still pair up as U+10000.
  const Case cases[] = {
      {units({}), ""},
      {units({'o', 'k', 0xE9, 0x20AC}), "ok\xC3\xA9\xE2\x82\xAC"},
      {units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      {units({0xD83D}), "\xEF\xBF\xBD"},                      // high surrogate at the end
      {units({0xD83D, 'x'}), "\xEF\xBF\xBDx"},                // high surrogate before a letter
      {units({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
      {units({0xD800, 0xD800, 0xDC00}), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {units({'a', 0, 'b'}), std::string_view("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(string_from_wide(c.wide), c.utf8) << testing::PrintToString(c.utf8);
    std::u16string u;
    for (wchar_t w : c.wide) u.push_back(static_cast<char16_t>(w));
    EXPECT_EQ(string_from_wide(std::u16string_view(u)), c.utf8);
  }
}

TEST(Wide, RoundTripsAtEveryEncodingBoundary) {
  std::string text;
  // Both sides of each change in UTF-8 length and of the surrogate range, which has no valid
  // encoding.
  for (char32_t cp :
       {0x1u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string one;
    append_utf8(one, cp);
    EXPECT_EQ(to_wide(one).size(), cp >= 0x10000 ? 2u : 1u) << unsigned(cp);
    text += one;
  }
  EXPECT_EQ(string_from_wide(to_wide(text)), text);
  EXPECT_EQ(string_from_wide(to_utf16(text)), text);
}

}  // namespace
}  // namespace pm
