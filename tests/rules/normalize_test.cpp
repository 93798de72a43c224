#include "rules/normalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/byte_set.h"
#include "rules/rulebook.h"

namespace pm {
namespace {

TEST(NormalizePhrase, CollapsesWhiteSpaceAndLowercases) {
  struct Case {
    std::string_view text, normalized;
  };
  for (const Case& c : {
           Case{"  Snap \t LEFT\n", "snap left"},
           Case{"", ""},
           // ASCII White_Space is tab to carriage return and the space; the information
           // separators 0x1C to 0x1F are not.
           Case{"\v\fA\x1F"
                "B\x1C  C\r",
                "a\x1F"
                "b\x1C c"},
           // Every kind of White_Space splits, the no-break and ideographic spaces included.
           Case{"\xC2\xA0\xE3\x80\x80 \r\n", ""},
           Case{"a\xC2\x85"
                "b\xE2\x80\xA8"
                "c\xE2\x80\xAF"
                "d\xE3\x80\x80"
                "e",
                "a b c d e"},
           // A zero-width space is not White_Space and stays inside its word.
           Case{"a\xE2\x80\x8B"
                "b",
                "a\xE2\x80\x8B"
                "b"},
           // Full lowercase: İ becomes i and a combining dot, growing in bytes.
           Case{"\xC4\xB0STANBUL", "i\xCC\x87stanbul"},
           // A capital sigma that ends a word is final, also when the word ended at a space run.
           Case{"\xCE\x9F\xCE\xA3  \xCE\xA3\xCE\x91", "\xCE\xBF\xCF\x82 \xCF\x83\xCE\xB1"},
       }) {
    EXPECT_EQ(normalize_phrase(c.text), c.normalized) << c.text;
    // The compiler's form, which rewrites the text where it lies.
    std::string in_place(c.text);
    normalize_phrase_in_place(in_place);
    EXPECT_EQ(in_place, c.normalized) << c.text;
  }
}

TEST(NormalizePhrase, IsIdempotent) {
  for (std::string_view text : {"  Next   TAB ", "\xCE\x9F\xCE\xA3 x", "\xC4\xB0i"}) {
    const std::string once = normalize_phrase(text);
    EXPECT_EQ(normalize_phrase(once), once) << text;
  }
}

TEST(NormalizePhrase, KeepsBytesThatAreNotUtf8) {
  EXPECT_EQ(normalize_phrase(" A\xFF"
                             "B "),
            "a\xFF"
            "b");
}

// The compiler's one-pass road gives normalize_phrase's text, and its scan says of that text
// what the separate checks say: whether every byte is printable ASCII, and which bytes occur.
TEST(NormalizeAndScanPhrase, AgreesWithNormalizeAndTheSeparateChecks) {
  std::vector<std::string> texts = {
      "",
      " ",
      "  Snap \t LEFT\n",
      "a",
      "A",
      "Zz",
      "  Exact  Phrase 7 ",
      "x\x7F",
      "a\x1F b",
      "\x01",
      "tab\v\fnext",
      "Ab" + std::string(200, 'C'),
      "\xC3\x89t\xC3\xA9 OK",
      "a\xC2\xA0"
      "b",
      "caf\xC3\xA9\x7F",
      "\xFF",
      "!\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
  };
  for (int c = 0; c < 128; ++c) texts.push_back(" x" + std::string(1, static_cast<char>(c)) + "Y ");
  for (const std::string& text : texts) {
    std::string scanned = text;
    const PhraseScan scan = normalize_and_scan_phrase(scanned);
    const std::string expected = normalize_phrase(text);
    EXPECT_EQ(scanned, expected) << text;
    const bool printable = std::ranges::all_of(expected, [](char b) {
      return static_cast<unsigned char>(b) >= 0x20 && static_cast<unsigned char>(b) < 0x7F;
    });
    // A text beyond ASCII goes the general road and is checked there.
    const bool ascii =
        std::ranges::all_of(text, [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    EXPECT_EQ(scan.printable_ascii, ascii && printable) << text;
    if (scan.printable_ascii) {
      EXPECT_EQ(scan.byte_set, byte_set_of(expected)) << text;
    }
  }
}

TEST(NormalizeWords, KeepsCountAndOrder) {
  const std::vector<std::string> words = {" Zoom", "", "IN  now"};
  EXPECT_EQ(normalize_words(words), (std::vector<std::string>{"zoom", "", "in now"}));
}

TEST(AppKindFromName, RecognizesThreeProgramsInAnyAsciiCase) {
  struct Case {
    std::string_view name;
    std::optional<AppKind> kind;
  };
  for (const Case& c : {
           Case{"notepad.exe", AppKind::Notepad},
           Case{"MSEDGE.EXE", AppKind::Edge},
           Case{"Explorer.Exe", AppKind::Explorer},
           Case{"", std::nullopt},
           Case{"chrome.exe", std::nullopt},
           Case{" notepad.exe", std::nullopt},              // no trimming
           Case{"C:\\Windows\\notepad.exe", std::nullopt},  // no path handling
           Case{"notepad", std::nullopt},
           Case{std::string_view("msedge.exe\0", 11), std::nullopt},
           // Only ASCII letters are folded: a capital I with a dot (U+0130) is not an "i".
           Case{"explor\xC4\xB0"
                "er.exe",
                std::nullopt},
       }) {
    EXPECT_EQ(app_kind_from_name(c.name), c.kind) << c.name;
  }
}

TEST(WindowKinds, OneWordPerRecognizedApplication) {
  EXPECT_EQ(window_kind_word(AppKind::Notepad), "editor");
  EXPECT_EQ(window_kind_word(AppKind::Edge), "browser");
  EXPECT_EQ(window_kind_word(AppKind::Explorer), "folder");
  EXPECT_EQ(window_kind_word(AppKind::Other), "");
}

}  // namespace
}  // namespace pm
