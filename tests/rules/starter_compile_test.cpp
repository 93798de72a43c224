/*
 * Compiles the starter text with the real compiler and compares the result with a table written by
 * hand, in rulebook order. The settings are checked first, then each rule's identity, phrases,
 * application and steps, and a last test pins the fingerprint. A deliberate edit of the starter
 * text therefore needs the fingerprint updated, and the table too if it alters a rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rulebook.h"
#include "rules/starter.h"

namespace pm {
namespace {

TEST(StarterRulebook, CompilesIntoItsTwentyOneRules) {
  const auto compiled = compile_rulebook(STARTER_RULEBOOK);
  ASSERT_TRUE(compiled.has_value()) << compiled.error();
  const Rulebook& book = *compiled;
  EXPECT_EQ(book.palette, (KeyCombo{KeyCombo::CTRL, 0x20}));
  EXPECT_EQ(book.retention_days, 7);
  EXPECT_EQ(book.capture_fps, 30u);
  // Fatal, because the next line dereferences the pointer. It is set even though both exclusion
  // lists in the text are empty.
  ASSERT_NE(book.exclusions, nullptr);
  EXPECT_EQ(*book.exclusions, Exclusions{});

  struct Expected {
    std::string_view id;
    // The exact phrase comes first and the aliases follow in written order; the label check below
    // relies on that.
    std::vector<std::string> phrases;
    // An empty optional, written {} in the table, means the rule is not tied to an application.
    std::optional<AppKind> app;
    std::vector<Action> steps;
  };
  using enum Action;
  const auto EDGE = AppKind::Edge;
  const auto EXPLORER = AppKind::Explorer;
  const Expected expected[] = {
      {"window.left", {"snap left", "move left", "left half"}, {}, {snap_left}},
      {"window.right", {"snap right", "move right", "right half"}, {}, {snap_right}},
      {"window.maximize", {"maximize", "maximize window"}, {}, {maximize}},
      {"window.restore", {"restore", "restore window"}, {}, {restore}},
      {"window.minimize", {"minimize", "minimize window"}, {}, {minimize}},
      {"edge.next-tab", {"next tab"}, EDGE, {next_tab}},  // through its hotkey chord
      {"edge.previous-tab", {"previous tab", "prev tab"}, EDGE, {previous_tab}},
      {"edge.last-tab", {"last tab"}, EDGE, {last_tab}},
      {"edge.address", {"address bar", "edit address"}, EDGE, {address_bar}},
      {"edge.find", {"find on page", "find"}, EDGE, {find_on_page}},
      {"edge.zoom-in", {"zoom in"}, EDGE, {zoom_in}},
      {"edge.zoom-out", {"zoom out"}, EDGE, {zoom_out}},
      {"edge.reset-zoom", {"reset zoom"}, EDGE, {reset_zoom}},
      {"edge.top", {"page top", "top of page"}, EDGE, {page_top}},
      {"edge.bottom", {"page bottom", "end of page"}, EDGE, {page_bottom}},
      {"explorer.parent", {"parent folder", "up one level"}, EXPLORER, {parent_folder}},
      {"explorer.back", {"go back", "back"}, EXPLORER, {go_back}},
      {"explorer.forward", {"go forward", "forward"}, EXPLORER, {go_forward}},
      {"explorer.search", {"search folder", "search here"}, EXPLORER, {search_folder}},
      {"explorer.path", {"edit path", "folder path"}, EXPLORER, {edit_path}},
      {"edge.research", {"research view"}, EDGE, {snap_left, address_bar}},
  };
  // Fatal, since the loop indexes `expected` by the book's rule count and would run past the table
  // if the book were longer.
  ASSERT_EQ(book.rules.size(), std::size(expected));
  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    const Expected& want = expected[i];
    EXPECT_EQ(rule.id, want.id) << i;
    EXPECT_EQ(rule.phrases, want.phrases) << want.id;
    EXPECT_EQ(rule.label, want.phrases.front()) << want.id;
    EXPECT_EQ(rule.app, want.app) << want.id;
    EXPECT_EQ(rule.steps, want.steps) << want.id;
    // No starter rule has a regex, a token sequence or a global shortcut, so these three stay
    // unset throughout.
    EXPECT_EQ(rule.pattern, nullptr) << want.id;
    EXPECT_FALSE(rule.sequence.has_value()) << want.id;
    EXPECT_FALSE(rule.shortcut.has_value()) << want.id;
  }
}

// The fingerprint identifies the starter rulebook in every history record and between the
// desktop and its workers; a change of the text or of the hash shows up here.
TEST(StarterRulebook, FingerprintIsPinned) {
  const auto compiled = compile_rulebook(STARTER_RULEBOOK);
  ASSERT_TRUE(compiled.has_value()) << compiled.error();
  EXPECT_EQ(compiled->fingerprint, 0x82FAA6DBC718B1A1ULL);
}

}  // namespace
}  // namespace pm
