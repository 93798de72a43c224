#include <gtest/gtest.h>

#include <string>

#include "base/escape.h"
#include "base/siphash.h"

namespace pm {
namespace {

TEST(EscapeDebug, Table) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"snap left", R"("snap left")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {std::string_view("\t\r\n\0", 4), R"("\t\r\n\0")"},
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"e\xCC\x81", R"("e\u{301}")"},     // combining acute extends a grapheme
      {"\xC2\xA0x", R"("\u{a0}x")"},      // no-break space is a separator
      {"\xE2\x80\x8B", R"("\u{200b}")"},  // zero width space is a format character
      {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},
      {"'", R"("'")"},
      {"\xFF", R"("\u{fffd}")"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_debug(c.in), c.out) << c.out;
}

TEST(SipHash, ReferenceVectors24) {
  // The published SipHash-2-4 vectors (key 00..0f, message 00..len-1) pin the shared core.
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0F0E0D0C0B0A0908ULL;
  const std::uint64_t expected[] = {0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL,
                                    0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL};
  std::string msg;
  for (std::size_t len = 0; len < 4; ++len) {
    SipHasher<2, 4> h(k0, k1);
    h.update(msg.substr(0, len / 2));
    h.update(std::string_view(msg).substr(len / 2));
    EXPECT_EQ(h.finish(), expected[len]) << len;
    msg.push_back(static_cast<char>(len));
  }
  // 15 bytes, fed one at a time across the 8-byte block boundary.
  SipHasher<2, 4> h(k0, k1);
  for (int i = 0; i < 15; ++i) h.update(std::string(1, static_cast<char>(i)));
  EXPECT_EQ(h.finish(), 0xa129ca6149be45e5ULL);
}

// Whole words are taken straight from the text once the pending bytes fill a word; the hash
// must be that of the bytes fed one at a time, for every length and every split.
TEST(SipHash, WordsAndSingleBytesHashAlike) {
  std::string text;
  for (int i = 0; i < 70; ++i) text.push_back(static_cast<char>(i * 37 + 11));
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string_view part = std::string_view(text).substr(0, length);
    SipHasher13 bytewise;
    for (const char c : part) bytewise.update(std::string_view(&c, 1));
    const std::uint64_t expected = bytewise.finish();
    for (std::size_t split = 0; split <= length; ++split) {
      SipHasher13 h;
      h.update(part.substr(0, split));
      h.update(part.substr(split));
      ASSERT_EQ(h.finish(), expected) << length << " split at " << split;
    }
  }
}

TEST(SipHash, TextHashSplitsAnywhere) {
  const std::string text = "version: 1\nrules: []\n";
  SipHasher13 h;
  h.update(text.substr(0, 5));
  h.update(text.substr(5));
  h.update("\xFF");
  EXPECT_EQ(h.finish(), text_hash(text));
  EXPECT_NE(text_hash("a"), text_hash("b"));
  EXPECT_NE(text_hash(""), text_hash("\xFF"));
}

}  // namespace
}  // namespace pm
