/*
 * Pins the starter text itself, without compiling it. One test checks its size, line count and
 * character set; the other rebuilds the text from a table of rules and compares line by line, so a
 * failure names the place. Both split the text with lines_of, and a change to the starter text has
 * to be repeated in the table or the fixed heading lines here.
 */
#include "rules/starter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pm {
namespace {

// The returned views point into `text`, so its storage must outlive them. A closing newline adds
// no empty line: "a\n" gives one line and "a\nb" gives two, while blank lines in the middle are
// kept.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);  // an unterminated last line
      break;
    }
    lines.push_back(text.substr(0, end));
    // The extra 1 drops the newline itself; without it the next search would find the same newline
    // again and the loop would not end.
    text.remove_prefix(end + 1);
  }
  return lines;
}

TEST(StarterRulebook, IsPinnedByteForByte) {
  EXPECT_EQ(STARTER_RULEBOOK.size(), 3086u);
  EXPECT_EQ(std::ranges::count(STARTER_RULEBOOK, '\n'), 92);
  ASSERT_TRUE(STARTER_RULEBOOK.ends_with("\n    steps: [snap_left, address_bar]\n"));
  EXPECT_TRUE(std::ranges::all_of(STARTER_RULEBOOK, [](char c) {
    // As an unsigned value, a byte from 0x80 up is refused by the upper bound whether or not plain
    // char is signed.
    const auto b = static_cast<unsigned char>(c);
    return b == '\n' || (b >= 0x20 && b < 0x7F);  // ASCII: no tab, no CR, no mark
  }));
  const auto lines = lines_of(STARTER_RULEBOOK);
  // The text ends in a newline, so 92 newlines mean 92 lines. Fatal, because lines[1] is read
  // next.
  ASSERT_EQ(lines.size(), 92u);
  EXPECT_EQ(lines[1],
            "# Use a unique lowercase ID. \"shortcut: Ctrl+Alt+K\" adds a global binding.");
}

// The text again, from the table of its rules and the rules of its layout, so that a slip in
// any one line of the literal shows up here as the first line that differs.
TEST(StarterRulebook, FollowsItsLayout) {
  // An empty field leaves its part out of the rebuilt text. `aliases` is one string, already
  // joined with commas. `action` is empty for two rules, whose last lines are chosen by ID further
  // down.
  struct Rule {
    std::string_view id, exact, aliases, app, window, action;
  };
  constexpr std::string_view EDGE = "msedge.exe", EXPLORER = "explorer.exe";
  const Rule rules[] = {
      {"window.left", "snap left", "move left, left half", {}, {}, "snap_left"},
      {"window.right", "snap right", "move right, right half", {}, {}, "snap_right"},
      {"window.maximize", "maximize", "maximize window", {}, {}, "maximize"},
      {"window.restore", "restore", "restore window", {}, {}, "restore"},
      {"window.minimize", "minimize", "minimize window", {}, {}, "minimize"},
      {"edge.next-tab", "next tab", {}, EDGE, "browser", {}},
      {"edge.previous-tab", "previous tab", "prev tab", EDGE, {}, "previous_tab"},
      {"edge.last-tab", "last tab", {}, EDGE, {}, "last_tab"},
      {"edge.address", "address bar", "edit address", EDGE, {}, "address_bar"},
      {"edge.find", "find on page", "find", EDGE, {}, "find_on_page"},
      {"edge.zoom-in", "zoom in", {}, EDGE, {}, "zoom_in"},
      {"edge.zoom-out", "zoom out", {}, EDGE, {}, "zoom_out"},
      {"edge.reset-zoom", "reset zoom", {}, EDGE, {}, "reset_zoom"},
      {"edge.top", "page top", "top of page", EDGE, {}, "page_top"},
      {"edge.bottom", "page bottom", "end of page", EDGE, {}, "page_bottom"},
      {"explorer.parent", "parent folder", "up one level", EXPLORER, "folder", "parent_folder"},
      {"explorer.back", "go back", "back", EXPLORER, {}, "go_back"},
      {"explorer.forward", "go forward", "forward", EXPLORER, {}, "go_forward"},
      {"explorer.search", "search folder", "search here", EXPLORER, {}, "search_folder"},
      {"explorer.path", "edit path", "folder path", EXPLORER, {}, "edit_path"},
      {"edge.research", "research view", {}, EDGE, {}, {}},
  };
  // These 12 heading lines are followed by 80 from the table: 21 rules with an id, a trigger and
  // an action or steps line make 63, the 16 rules with an application add a `when` line, and
  // edge.next-tab adds `expect`.
  std::vector<std::string> want = {
      "# Edit this file with a text editor. Valid changes take effect between runs.",
      "# Use a unique lowercase ID. \"shortcut: Ctrl+Alt+K\" adds a global binding.",
      "# Add aliases, a full-phrase regex, or a sequence of tokens in a trigger.",
      "# The app accepts the same document as JSON. See README.md for examples.",
      "version: 1",
      "palette: Ctrl+Space",
      "retention_days: 7",
      "# Limit the opt-in, five-second capture diagnostics to 30 or 60 FPS.",
      "capture_fps: 30",
      "# Example: exclude: {apps: [example.exe], titles: [Private]}",
      "exclude: {apps: [], titles: []}",
      "rules:",
  };
  for (const Rule& r : rules) {
    want.push_back("  - id: " + std::string(r.id));
    std::string trigger = "    trigger: {exact: " + std::string(r.exact);
    // For window.left this yields "    trigger: {exact: snap left, aliases: [move left, left
    // half]}", the closing brace being added afterwards.
    if (!r.aliases.empty()) trigger += ", aliases: [" + std::string(r.aliases) + "]";
    want.push_back(trigger + "}");
    if (!r.app.empty()) {
      std::string when = "    when: {app: " + std::string(r.app);
      // The window is written inside the `when` clause, so a table row with a window but no
      // application would lose it.
      if (!r.window.empty()) when += ", window: " + std::string(r.window);
      want.push_back(when + "}");
    }
    if (r.id == "edge.next-tab") {
      want.push_back("    action: {type: hotkey, keys: [Ctrl, Tab]}");
      want.push_back("    expect: {active_tab: next}");
    } else if (r.id == "edge.research") {
      want.push_back("    steps: [snap_left, address_bar]");
    } else {
      want.push_back("    action: " + std::string(r.action));
    }
  }
  const auto got = lines_of(STARTER_RULEBOOK);
  // Stopping at the shorter list keeps both indexes in range; the size check after the loop then
  // catches lines missing or added at the end.
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
  }
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace
}  // namespace pm
