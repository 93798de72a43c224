/*
 * Checks that load_rulebook drops the byte order marks at the front of a text and otherwise gives
 * what compile_rulebook gives for the rest, result or error, with the compiler itself as the
 * reference.
 */
#include "execute/loaded_rulebook.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/starter.h"

namespace pm {
namespace {

const std::string BOM = "\xEF\xBB\xBF";

TEST(LoadRulebook, DropsEveryLeadingByteOrderMarkAndNothingElse) {
  const auto plain = load_rulebook(std::string(STARTER_RULEBOOK));
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_EQ((*plain)->text, STARTER_RULEBOOK);
  EXPECT_EQ((*plain)->compiled.fingerprint, compile_rulebook(STARTER_RULEBOOK)->fingerprint);

  const auto marked = load_rulebook(BOM + BOM + std::string(STARTER_RULEBOOK));
  ASSERT_TRUE(marked.has_value()) << marked.error();
  EXPECT_EQ((*marked)->text, STARTER_RULEBOOK);
  EXPECT_EQ((*marked)->compiled.fingerprint, (*plain)->compiled.fingerprint);
  EXPECT_EQ((*marked)->compiled.rules.size(), (*plain)->compiled.rules.size());
}

TEST(LoadRulebook, AMarkAfterBlanksOrInsideIsTheCompilersToJudge) {
  // In the third text only the first mark goes: the blank after it ends the leading run, so the
  // compiler is given a blank, a mark and x.
  for (const std::string& text : {" " + BOM + "version: 1\nrules: []\n",
                                  "version: 1\n" + BOM + "rules: []\n", BOM + " " + BOM + "x"}) {
    const auto loaded = load_rulebook(text);
    // None of these texts starts with two marks, so removing at most one here leaves the same text
    // as load_rulebook does.
    const auto compiled =
        compile_rulebook(std::string_view(text).substr(text.starts_with(BOM) ? BOM.size() : 0));
    ASSERT_EQ(loaded.has_value(), compiled.has_value()) << text;
    if (loaded) {
      EXPECT_EQ((*loaded)->compiled.fingerprint, compiled->fingerprint);
    } else {
      EXPECT_EQ(loaded.error(), compiled.error()) << text;
    }
  }
}

TEST(LoadRulebook, ATextThatDoesNotCompileGivesTheCompilersMessage) {
  const auto loaded = load_rulebook(BOM + "version: 2\nrules: []\n");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), compile_rulebook("version: 2\nrules: []\n").error());
  EXPECT_FALSE(loaded.error().empty());
}

}  // namespace
}  // namespace pm
