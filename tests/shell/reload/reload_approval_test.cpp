/*
 * Checks the decisions made during a reload as plain calls on values, with no shell involved. They
 * come in the order a pass meets them: whether to start, whether an equal fingerprint ends it,
 * which shortcuts need consent and how they are spread over boxes, whether the exclusions need
 * consent, and which text is shown at the end. Rulebooks are compiled from short YAML texts, since
 * the comparisons work on compiled rules and not on their spelling.
 */
#include "shell/reload/reload_approval.h"

#include <gtest/gtest.h>

#include <format>
#include <optional>
#include <string>
#include <vector>

namespace pm {
namespace {

// Uses EXPECT because the ASSERT macros return without a value, which does not compile in a
// function returning Rulebook. After a failure the test is marked failed and goes on with an empty
// Rulebook.
Rulebook compiled(const std::string& text) {
  auto book = compile_rulebook(text);
  EXPECT_TRUE(book.has_value()) << text << (book ? "" : book.error());
  return book ? std::move(*book) : Rulebook{};
}

// One rule per line of `rules`, each already a YAML flow mapping's inside.
Rulebook with_rules(const std::vector<std::string>& rules, std::string_view exclude = {}) {
  std::string text = "version: 1\n";
  // An empty `exclude` leaves the key out altogether instead of writing it with no value.
  if (!exclude.empty()) text += std::format("exclude: {}\n", exclude);
  text += "rules:\n";
  // The doubled braces are literal and the inner pair is the placeholder: the rule "id: r" becomes
  // "  - {id: r}".
  for (const std::string& rule : rules) text += std::format("  - {{{}}}\n", rule);
  return compiled(text);
}

TEST(ReloadPassStart, WaitsWhileBusyAndComparesTheStamp) {
  // Plays two parts: as `seen` it means that no file has been recorded yet, as `now` that there is
  // no file. Both at once compare equal, so an unforced pass with no file does nothing.
  const std::optional<RulesStamp> none;
  const std::optional<RulesStamp> a = RulesStamp{100, 5};
  // This stamp and the next each differ from `a` in one field, time here and size there, to show
  // that either one is enough to have the file read again.
  const std::optional<RulesStamp> later = RulesStamp{101, 5};
  const std::optional<RulesStamp> longer = RulesStamp{100, 6};
  struct Case {
    std::string_view name;
    bool running, visible, forced;
    std::optional<RulesStamp> seen, now;
    PassStart start;
  };
  // The rows fix the order of the checks. A running command or a visible palette wins over
  // everything else, then force wins over an equal stamp, and the stamps decide last.
  for (const Case& c : std::vector<Case>{
           {"first pass reads", false, false, false, none, a, PassStart::Examine},
           {"same time and size", false, false, false, a, a, PassStart::Unchanged},
           {"both missing", false, false, false, none, none, PassStart::Unchanged},
           {"newer time", false, false, false, a, later, PassStart::Examine},
           {"other size", false, false, false, a, longer, PassStart::Examine},
           {"file deleted", false, false, false, a, none, PassStart::Examine},
           {"forced reads an unchanged file", false, false, true, a, a, PassStart::Examine},
           {"forced with no file at all", false, false, true, none, none, PassStart::Examine},
           {"command running", true, false, false, none, a, PassStart::Busy},
           {"palette visible", false, true, false, none, a, PassStart::Busy},
           {"forced waits for a command", true, false, true, a, a, PassStart::Busy},
           {"forced waits for the palette", false, true, true, a, later, PassStart::Busy},
       }) {
    EXPECT_EQ(reload_pass_start(c.running, c.visible, c.forced, c.seen, c.now), c.start) << c.name;
  }
}

TEST(ReloadPassStart, OnlyAnUnforcedPassStopsAtTheSameFingerprint) {
  // The first argument is `forced`. A forced pass carries on with an identical rulebook so that it
  // is applied again.
  EXPECT_TRUE(same_rulebook_ends_pass(false, 7, 7));
  EXPECT_FALSE(same_rulebook_ends_pass(true, 7, 7));
  EXPECT_FALSE(same_rulebook_ends_pass(false, 7, 8));
}

TEST(ShortcutLines, NewBindingsComparedByComboAppAndSteps) {
  // Holds two bindings without an application, one tied to msedge.exe and one rule with no
  // shortcut, so that the cases below have each kind to start from.
  const Rulebook in_force = with_rules({
      "id: wide, trigger: {exact: wide}, shortcut: Ctrl+Alt+K, action: maximize",
      "id: split, trigger: {exact: split}, shortcut: Ctrl+Alt+L, steps: [snap_left, maximize]",
      "id: find, trigger: {exact: find}, when: {app: msedge.exe}, shortcut: Ctrl+Alt+F, "
      "action: find_on_page",
      "id: plain, trigger: {exact: plain}, action: minimize",
  });
  struct Case {
    std::string_view name;
    std::vector<std::string> rules;
    // One line per binding that needs consent: combo, rule id and steps, set apart by three
    // spaces. Steps are joined by "  /  " and lose their underscores, so [maximize, snap_left]
    // reads "maximize  /  snap left".
    std::vector<std::string> lines;
  };
  // Id, trigger and position do not count: "alt + ctrl + k" on the renamed rule `big` is the same
  // combo with the same step as `wide`, so nothing is asked. A change of combo, application, steps
  // or step order makes the binding new.
  for (const Case& c : std::vector<Case>{
           {"the same rulebook",
            {"id: wide, trigger: {exact: wide}, shortcut: Ctrl+Alt+K, action: maximize"},
            {}},
           {"renamed, rephrased and moved",
            {"id: plain, trigger: {exact: plain}, action: minimize",
             "id: big, trigger: {exact: enlarge, aliases: [grow]}, shortcut: alt + ctrl + k, "
             "action: maximize"},
            {}},
           {"other steps on a known shortcut",
            {"id: wide, trigger: {exact: wide}, shortcut: Ctrl+Alt+K, action: minimize"},
            {"Ctrl+Alt+K   wide   minimize"}},
           {"steps in another order",
            {"id: split, trigger: {exact: split}, shortcut: Ctrl+Alt+L, "
             "steps: [maximize, snap_left]"},
            {"Ctrl+Alt+L   split   maximize  /  snap left"}},
           {"one step fewer",
            {"id: split, trigger: {exact: split}, shortcut: Ctrl+Alt+L, steps: [snap_left]"},
            {"Ctrl+Alt+L   split   snap left"}},
           {"an application added",
            {"id: wide, trigger: {exact: wide}, when: {app: notepad.exe}, shortcut: Ctrl+Alt+K, "
             "action: maximize"},
            {"Ctrl+Alt+K   wide   maximize"}},
           {"an application dropped",
            {"id: find, trigger: {exact: find}, shortcut: Ctrl+Alt+F, action: maximize"},
            {"Ctrl+Alt+F   find   maximize"}},
           {"another modifier",
            {"id: wide, trigger: {exact: wide}, shortcut: Ctrl+Shift+K, action: maximize"},
            {"Ctrl+Shift+K   wide   maximize"}},
           {"a shortcut on a rule that had none, in rule order",
            {"id: new, trigger: {exact: new}, shortcut: Ctrl+Alt+Shift+0, action: maximize",
             "id: wide, trigger: {exact: wide}, shortcut: Ctrl+Alt+K, action: maximize",
             "id: plain, trigger: {exact: plain}, shortcut: Ctrl+Shift+P, action: minimize"},
            {"Ctrl+Alt+Shift+0   new   maximize", "Ctrl+Shift+P   plain   minimize"}},
           {"a removed shortcut asks nothing",
            {"id: wide, trigger: {exact: wide}, action: maximize"},
            {}},
       }) {
    // The new rulebook comes first, the one in force second. Bindings found only in the second
    // yield no line, which is why a case can list a single rule.
    EXPECT_EQ(shortcut_lines(with_rules(c.rules), in_force), c.lines) << c.name;
  }
}

TEST(ApprovalBoxes, EightLinesABoxNumberedFromOne) {
  // Nine is the smallest count that needs a second box.
  std::vector<std::string> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(std::format("Ctrl+Alt+{}   r{}   maximize", i, i));
  const std::vector<std::string> boxes = approval_box_texts(nine);
  ASSERT_EQ(boxes.size(), 2U);
  std::string eight;
  // Newlines go between the lines and not after the last, because the closing sentence brings its
  // own blank line.
  for (int i = 0; i < 8; ++i)
    eight += std::format("{}Ctrl+Alt+{}   r{}   maximize", i ? "\n" : "", i, i);
  // The total is part of the first heading, so the number of boxes has to be known before any text
  // is built.
  EXPECT_EQ(boxes[0], "Enable these global shortcuts?  (1 of 2)\n\n" + eight +
                          "\n\nAll groups must be approved to apply this rulebook.");
  EXPECT_EQ(boxes[1],
            "Enable these global shortcuts?  (2 of 2)\n\nCtrl+Alt+8   r8   maximize\n\nAll groups "
            "must be approved to apply this rulebook.");

  // No lines means no box, so a reload without new bindings asks nothing here.
  EXPECT_TRUE(approval_box_texts({}).empty());
  // Exactly eight lines fill one box and must not produce an empty second one.
  EXPECT_EQ(approval_box_texts(std::span(nine).first(8)).size(), 1U);
  const std::vector<std::string> one = approval_box_texts(std::span(nine).first(1));
  EXPECT_EQ(one,
            std::vector<std::string>{"Enable these global shortcuts?  (1 of 1)\n\nCtrl+Alt+0   "
                                     "r0   maximize\n\nAll groups must be approved to apply "
                                     "this rulebook."});
}

TEST(ExclusionsApproval, AskedOnlyWhenTheRulebookInForceHasAny) {
  const std::string rule = "id: r, trigger: {exact: r}, action: maximize";
  const auto excl = [&](std::string_view exclude) {
    // Returned by value, so the lists are copied out before the temporary Rulebook is destroyed.
    // The dereference also happens for a text with no `exclude` key, so the compiler has to supply
    // an empty set of exclusions there.
    return *with_rules({rule}, exclude).exclusions;
  };
  struct Case {
    std::string_view name, in_force, next;
    bool asks;
  };
  // The compiled lists are compared: '  PRIVATE ' is trimmed and its case ignored, so it equals
  // "Private". Order matters, as does the list an entry is in. With nothing excluded before,
  // additions pass without a question; once there are exclusions, even an addition asks.
  for (const Case& c : std::vector<Case>{
           {"none before, first ones added", "", "{titles: [private]}", false},
           {"none before, none after", "", "", false},
           {"same lists", "{apps: [a.exe], titles: [one, two]}",
            "{apps: [a.exe], titles: [one, two]}", false},
           {"same as compiled", "{titles: [Private]}", "{titles: ['  PRIVATE ']}", false},
           {"titles swapped", "{titles: [one, two]}", "{titles: [two, one]}", true},
           {"one more app", "{apps: [a.exe]}", "{apps: [a.exe, b.exe]}", true},
           {"all removed", "{apps: [a.exe]}", "", true},
           {"moved from apps to titles", "{apps: [a.exe]}", "{titles: [a.exe]}", true},
       }) {
    // The next exclusions go first. Swapped arguments would turn around the "first ones added" and
    // "all removed" rows.
    EXPECT_EQ(exclusions_need_approval(excl(c.next), excl(c.in_force)), c.asks) << c.name;
  }
}

TEST(ReloadTexts, SuccessAndErrorDisplays) {
  // The second argument is inserted as given, whether it is a key combo or "Tray only".
  EXPECT_EQ(loaded_status(12, "Ctrl+Space"), "Loaded 12 rules   /   Ctrl+Space");
  EXPECT_EQ(loaded_status(1, "Tray only"), "Loaded 1 rules   /   Tray only");

  // A forced reload gets a box with the full message. An unforced one gets a fixed short line
  // without the cause, as `quiet` shows below.
  const ReloadErrorDisplay forced = reload_error_display(BINDINGS_DECLINED, true);
  EXPECT_TRUE(forced.box);
  EXPECT_EQ(forced.text, "New bindings were declined. Previous rules remain active.");
  EXPECT_EQ(forced.box_flags, 0x30U);
  const ReloadErrorDisplay quiet = reload_error_display("Ctrl+Alt+K is unavailable for r", false);
  EXPECT_FALSE(quiet.box);
  EXPECT_EQ(quiet.text, "Edit rejected. See Options for details");
}

}  // namespace
}  // namespace pm
