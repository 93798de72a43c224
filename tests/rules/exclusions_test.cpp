/*
 * Runs raw exclusion entries through build_exclusions and then puts application paths and window
 * titles to the two matchers. Building trims and lowercases entries or refuses the whole list with
 * one message; which message comes back depends on the order of its checks, and the Limits cases
 * pin that order. The matching tests take their non-empty lists from compiled_or_fail, so the
 * matchers work on entries already in built form. Non-ASCII text is spelled as UTF-8 byte escapes,
 * because the limits count bytes and the sigma cases differ by a single letter.
 */
#include "rules/exclusions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

// ADD_FAILURE records the error without leaving the function, since a fatal assertion cannot be
// used where a value is returned. The caller then goes on with an empty list, so later
// expectations in the same test may fail as well; the first message is the one to read.
Exclusions compiled_or_fail(const Exclusions& as_read) {
  auto built = build_exclusions(as_read);
  if (!built) {
    ADD_FAILURE() << built.error();
    return {};
  }
  // One star unwraps the result and the other follows the pointer inside it; the return copies the
  // list, so it does not depend on `built`.
  return **built;
}

TEST(BuildExclusions, TrimsAndLowercasesInDocumentOrder) {
  const Exclusions built =
      compiled_or_fail({.apps = {"  NOTEPAD.EXE\t", ".EXE", "notepad.exe"},
                        .titles = {" Private\xC2\xA0", "\xCE\x9F\xCE\xA3", "x"}});
  // Both spellings of notepad.exe stay, so duplicates are neither merged nor refused, and a bare
  // ".exe" passes the file-name rule.
  EXPECT_EQ(built.apps, (std::vector<std::string>{"notepad.exe", ".exe", "notepad.exe"}));
  // The no-break space (C2 A0) is trimmed like an ordinary one, and the capital sigma ending its
  // word becomes the final form, CF 82.
  EXPECT_EQ(built.titles, (std::vector<std::string>{"private", "\xCE\xBF\xCF\x82", "x"}));
  EXPECT_EQ(compiled_or_fail({}), Exclusions{});
}

TEST(BuildExclusions, Limits) {
  const std::string long_title(256, 't');
  // 252 letters and the 4 bytes of ".exe" make 256, the same length as the title.
  const std::string long_app = std::string(252, 'a') + ".exe";
  // 128 entries in all, each at the byte limit.
  Exclusions at_limit;
  at_limit.apps.assign(64, long_app);
  at_limit.titles.assign(64, long_title);
  EXPECT_TRUE(build_exclusions(at_limit).has_value());

  // The length limit applies after lowercasing: 100 capital I-with-dot (2 bytes each) become
  // 3 bytes each.
  std::string grows;
  for (int i = 0; i < 100; ++i) grows += "\xC4\xB0";
  // At 200 bytes the raw title is under 256, so its refusal below can come only from the 300 bytes
  // it has once lowercased.
  ASSERT_EQ(grows.size(), 200u);

  struct Case {
    Exclusions as_read;
    std::string_view message;
  };
  Exclusions too_many = at_limit;
  too_many.titles.push_back("");  // never examined: the count fails first
  for (const Case& c : {
           // 64 apps and 65 titles make 129. The added title is empty and would be invalid by
           // itself, so this message shows that the count is tested before the entries.
           Case{too_many, "at most 128 exclusions"},
           Case{{.apps = {}, .titles = {"   "}}, "invalid exclusion"},
           Case{{.apps = {}, .titles = {long_title + "t"}}, "invalid exclusion"},
           Case{{.apps = {}, .titles = {grows}}, "invalid exclusion"},
           Case{{.apps = {"\xE2\x80\x83"}, .titles = {}}, "invalid exclusion"},
           // Lengths of every entry come before the file-name rule.
           Case{{.apps = {"C:\\Windows\\notepad.exe"}, .titles = {""}}, "invalid exclusion"},
           Case{{.apps = {"C:\\Windows\\notepad.exe"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
           Case{{.apps = {"bin/notepad.exe"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
           Case{{.apps = {"*.exe"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
           Case{{.apps = {"note?.exe"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
           Case{{.apps = {"notepad"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
           Case{{.apps = {"exe"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
           Case{{.apps = {"notepad.exe.txt"}, .titles = {}},
                "excluded apps must use file names such as notepad.exe"},
       }) {
    const auto built = build_exclusions(c.as_read);
    // Fatal, because the next line reads the error, which exists only when building failed.
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error(), c.message);
  }
}

TEST(ExclusionsMatch, AppByLastPathComponentInAnyCase) {
  const Exclusions excluded = compiled_or_fail({.apps = {"notepad.exe"}, .titles = {}});
  struct Case {
    std::string_view path;
    bool excluded;
  };
  // Both slash directions separate components, also when mixed in one path. The name after the
  // last separator must equal an entry in full, and a path is not trimmed as an entry is: the
  // leading space in the last case prevents a match.
  for (const Case& c : {
           Case{"C:\\Windows\\System32\\NOTEPAD.EXE", true},
           Case{"c:/windows/notepad.exe", true},
           Case{"C:\\Windows/Notepad.exe", true},
           Case{"notepad.exe", true},
           Case{"C:\\Windows\\notepad.exe\\", false},  // ends with a separator: no name
           Case{"C:\\Windows\\", false},
           Case{"", false},
           Case{"C:\\Windows\\notepad.exe.bak", false},
           Case{"C:\\notepad.exe\\other.exe", false},
           Case{" notepad.exe", false},
       }) {
    EXPECT_EQ(exclusions_match_app(excluded, c.path), c.excluded) << c.path;
  }
  EXPECT_FALSE(exclusions_match_app(Exclusions{}, "notepad.exe"));
}

TEST(ExclusionsMatch, TitleByLowercasedContainment) {
  const Exclusions excluded =
      compiled_or_fail({.apps = {}, .titles = {"Private", "\xCE\xA3\xCE\x91"}});
  struct Case {
    std::string_view title;
    bool excluded;
  };
  for (const Case& c : {
           Case{"InPrivate - Microsoft Edge", true}, Case{"PRIVATE", true},
           Case{"my private notes.txt", true}, Case{"Priv ate", false}, Case{"", false},
           Case{"\xCE\xA3\xCE\x91\xCE\xA3", true},  // lowercased, the title still holds σα
       }) {
    EXPECT_EQ(exclusions_match_title(excluded, c.title), c.excluded) << c.title;
  }
  EXPECT_FALSE(exclusions_match_title(Exclusions{}, "Private"));
  // An app entry has no effect on titles, even when the title is exactly that file name.
  EXPECT_FALSE(exclusions_match_title(compiled_or_fail({.apps = {"private.exe"}, .titles = {}}),
                                      "private.exe"));
}

// Final-sigma lowercasing looks at what follows a capital sigma, so one word lowercases to ς in
// the entry and to σ inside a longer title; matching treats the two as one letter.
TEST(ExclusionsMatch, FinalSigmaAndSigmaAreOneLetter) {
  // "ΣΑΣ" is kept as "σας"; inside "xΣΑΣx" it lowercases to "σασ".
  const Exclusions excluded = compiled_or_fail(
      {.apps = {"\xCE\xA3\xCE\x91\xCE\xA3.exe"}, .titles = {"\xCE\xA3\xCE\x91\xCE\xA3"}});
  ASSERT_EQ(excluded.titles.front(), "\xCF\x83\xCE\xB1\xCF\x82");  // the entry is unchanged
  struct Case {
    std::string_view title;
    bool excluded;
  };
  // Only the two sigma forms are interchangeable. σα lacks the third letter, and the space in the
  // last title breaks the run, so neither contains the entry.
  for (const Case& c : {
           Case{"x\xCE\xA3\xCE\x91\xCE\xA3x", true},
           Case{"\xCE\xA3\xCE\x91\xCE\xA3", true},
           Case{"\xCF\x83\xCE\xB1\xCF\x83", true},
           Case{"\xCF\x83\xCE\xB1", false},
           Case{"\xCF\x82\xCE\xB1\xCF\x82", true},
           Case{"\xCE\xA3\xCE\x91 \xCE\xA3", false},
       }) {
    EXPECT_EQ(exclusions_match_title(excluded, c.title), c.excluded) << c.title;
  }
  EXPECT_TRUE(exclusions_match_app(excluded, "C:\\x\\\xCF\x83\xCE\xB1\xCF\x83.exe"));
  EXPECT_TRUE(exclusions_match_app(excluded, "\xCE\xA3\xCE\x91\xCE\xA3.EXE"));
  // Apps are compared by whole name, so a name one sigma shorter is a different file.
  EXPECT_FALSE(exclusions_match_app(excluded, "\xCF\x83\xCE\xB1.exe"));
}

}  // namespace
}  // namespace pm
