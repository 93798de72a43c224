/*
 * Checks shortcut text in three directions: split into tokens, parsed into a modifier mask with a
 * key code, and formatted back into one canonical spelling. The refusal cases also fix which
 * message wins when a text has several faults, so reordering the parser's checks can fail them
 * even if the same texts are still refused.
 */
#include "rules/shortcut.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

constexpr std::uint32_t ALT = KeyCombo::ALT;
constexpr std::uint32_t CTRL = KeyCombo::CTRL;
constexpr std::uint32_t SHIFT = KeyCombo::SHIFT;

TEST(Shortcut, Tokens) {
  EXPECT_EQ(shortcut_tokens(" ctrl +\xE2\x80\x83"
                            "alt+ k "),
            (std::vector<std::string>{"CTRL", "ALT", "K"}));
  // Two plus signs give three pieces, the last two empty. Empty pieces are kept so that the parser
  // can refuse them instead of skipping a stray plus.
  EXPECT_EQ(shortcut_tokens("Ctrl++"), (std::vector<std::string>{"CTRL", "", ""}));
  EXPECT_EQ(shortcut_tokens(""), (std::vector<std::string>{""}));
  // Only ASCII letters change case.
  EXPECT_EQ(shortcut_tokens("\xC3\xA9"), (std::vector<std::string>{"\xC3\xA9"}));
}

TEST(Shortcut, Accepted) {
  struct Case {
    std::string_view text;
    KeyCombo combo;
    std::string_view display;
  };
  for (const Case& c : {
           // The order of the modifiers as typed does not matter: they are joined into one mask
           // and displayed as Ctrl, Alt, Shift. The key is stored as the ASCII code of the space,
           // digit or capital letter, so "k" gives 0x4B.
           Case{"Ctrl+Space", {CTRL, 0x20}, "Ctrl+Space"},
           Case{"ctrl + alt + k", {CTRL | ALT, 0x4B}, "Ctrl+Alt+K"},
           Case{"Alt+Ctrl+K", {CTRL | ALT, 0x4B}, "Ctrl+Alt+K"},
           Case{"Shift+Ctrl+Alt+0", {CTRL | ALT | SHIFT, 0x30}, "Ctrl+Alt+Shift+0"},
           Case{"CTRL+SHIFT+space", {CTRL | SHIFT, 0x20}, "Ctrl+Shift+Space"},
           Case{"Ctrl+Alt+Space", {CTRL | ALT, 0x20}, "Ctrl+Alt+Space"},
       }) {
    const auto combo = parse_key_combo(c.text);
    ASSERT_TRUE(combo.has_value()) << c.text << ": " << combo.error();
    EXPECT_EQ(*combo, c.combo) << c.text;
    EXPECT_EQ(format_key_combo(*combo), c.display);
  }
}

TEST(Shortcut, Refused) {
  constexpr std::string_view KEY = "end the shortcut with Space, a letter or a digit";
  constexpr std::string_view MODIFIER = "use Ctrl, Alt or Shift for modifiers";
  constexpr std::string_view REPEATED = "repeated shortcut modifier";
  constexpr std::string_view COMBINATION = "use Ctrl+Space or Ctrl with Alt or Shift and a key";
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  for (const Case& c : {
           // Space is accepted with Ctrl alone, but K needs a second modifier. In "Ctrl++Alt+K"
           // the empty middle token is reported as a bad modifier.
           Case{"Ctrl+K", COMBINATION}, Case{"Alt+K", COMBINATION}, Case{"K", COMBINATION},
           Case{"Alt+Shift+Space", COMBINATION}, Case{"Ctrl+Alt+F5", KEY}, Case{"Ctrl+Alt+", KEY},
           Case{"", KEY}, Case{"Ctrl+Alt+\xC3\xA9", KEY}, Case{"Ctrl+Alt+-", KEY},
           Case{"Win+Alt+F5", KEY},  // the key is examined first
           Case{"Win+Ctrl+K", MODIFIER}, Case{"Ctrl++Alt+K", MODIFIER},
           Case{"Ctrl+Ctrl+K", REPEATED},
           Case{"Ctrl+ctrl+Win+K", REPEATED},  // the first offending modifier decides
       }) {
    const auto combo = parse_key_combo(c.text);
    ASSERT_FALSE(combo.has_value()) << c.text;
    EXPECT_EQ(combo.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace pm
