/*
 * Checks how a rulebook, a target and the typed text become what the palette displays. The tests
 * go from the parts to the whole: target labels, the text of one row, the choice of rules, the
 * status line, and then palette_view, which combines them. Two rulebooks serve as data, the
 * starter one and mixed(), whose rules cover shortcuts, several steps and shared phrases. Expected
 * rows are indices into those books, so the order of their rules matters. The last test carries
 * the row count on into the palette's layout.
 */
#include "shell/palette/palette_view.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/compiled_rulebook.h"
#include "rules/rulebook.h"
#include "rules/starter.h"
#include "shell/palette/palette_layout.h"

namespace pm {
namespace {

using test::compile_or_fail;

// Shortcuts, several steps, a phrase two rules share, rules for one application.
const Rulebook& mixed() {
  static const Rulebook book = compile_or_fail(R"yaml(version: 1
palette: Ctrl+Space
rules:
  - id: snap
    trigger: {exact: snap left}
    action: snap_left
    shortcut: Ctrl+Alt+L
  - id: tidy
    trigger: {exact: tidy up}
    steps: [maximize, restore, minimize]
  - id: tidy.note
    trigger: {exact: tidy note}
    when: {app: notepad.exe}
    action: maximize
  - id: same.one
    trigger: {exact: same}
    action: maximize
  - id: same.two
    trigger: {exact: same}
    action: restore
  - id: browser
    trigger: {exact: browser thing}
    when: {app: msedge.exe}
    action: next_tab
  - id: tidy.notes
    trigger: {exact: tidy notes}
    action: zoom_in
    when: {app: msedge.exe}
  - id: folder
    trigger: {exact: "\u00e9t\u00e9 folder"}
    when: {app: explorer.exe}
    action: parent_folder
)yaml");
  return book;
}

using Indices = std::vector<std::size_t>;

// No target and a target of another kind are different things: the first is a preview, the second
// a window that rules for any application can act on.
TEST(PaletteView, HeaderNamesTheTargetsKind) {
  EXPECT_EQ(target_label(std::nullopt), "No target");
  EXPECT_EQ(target_label(AppKind::Other), "Window");
  EXPECT_EQ(target_label(AppKind::Notepad), "Notepad");
  EXPECT_EQ(target_label(AppKind::Edge), "Microsoft Edge");
  EXPECT_EQ(target_label(AppKind::Explorer), "File Explorer");
}

// The title is the label with a capital first letter, accented letters included. The detail is the
// shortcut if there is one, then the number of steps if there are several, then the application,
// or Window for a rule open to any. Research view belongs to the browser's rules, yet it shows 2
// steps. The number is the action's code, and tidy, which begins with maximize, has the same 2 as
// tidy.note.
TEST(PaletteView, RowsOfARule) {
  struct Case {
    const Rulebook* book;
    std::size_t rule;
    PaletteRow row;
    // Title and detail joined by three blanks.
    std::string_view list_string;
  };
  for (const Case& c : std::vector<Case>{
           {&mixed(), 0, {"Snap left", "Ctrl+Alt+L", 0}, "Snap left   Ctrl+Alt+L"},
           {&mixed(), 1, {"Tidy up", "3 steps", 2}, "Tidy up   3 steps"},
           {&mixed(), 2, {"Tidy note", "Notepad", 2}, "Tidy note   Notepad"},
           {&mixed(), 5, {"Browser thing", "Microsoft Edge", 5}, "Browser thing   Microsoft Edge"},
           {&mixed(),
            7,
            {"\u00c9t\u00e9 folder", "File Explorer", 15},
            "\u00c9t\u00e9 folder   File Explorer"},
           {&test::compiled_starter(), 3, {"Restore", "Window", 3}, "Restore   Window"},
           {&test::compiled_starter(),
            20,
            {"Research view", "2 steps", 0},
            "Research view   2 steps"},
       }) {
    const PaletteRow row = palette_row(c.book->rules[c.rule]);
    EXPECT_EQ(row, c.row) << c.rule;
    EXPECT_EQ(palette_row_string(row), c.list_string) << c.rule;
  }
}

// Making the first letter a capital must cope with a label that has none. The glyph still comes
// from the first of the two steps, maximize, which is 2.
TEST(PaletteView, AnEmptyLabelGivesAnEmptyTitle) {
  CompiledRule rule;
  rule.steps = {Action::maximize, Action::minimize};
  EXPECT_EQ(palette_row(rule), (PaletteRow{"", "2 steps", 2}));
}

// With a target the rules of other applications drop out, and with nothing typed its own come
// first. A preview keeps every application's rules in rulebook order and looks for the lowercased
// text inside the labels as it stands. So one blank finds the six labels that have a blank and
// leaves out 3 and 4, while two blanks find none.
TEST(PaletteView, RowRulesWithAndWithoutATarget) {
  struct Case {
    std::string_view name;
    const Rulebook* book;
    std::optional<AppKind> app;
    std::string_view text;
    Indices rules;
  };
  for (const Case& c : std::vector<Case>{
           {"edge, nothing typed: its own rules, then any application's",
            &test::compiled_starter(),
            AppKind::Edge,
            "",
            {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 0, 1, 2, 3, 4}},
           {"edge, tab", &test::compiled_starter(), AppKind::Edge, "tab", {5, 6, 7}},
           {"notepad, its own and any application's in rulebook order",
            &mixed(),
            AppKind::Notepad,
            "tidy",
            {1, 2}},
           {"preview, capitals: labels holding snap",
            &test::compiled_starter(),
            std::nullopt,
            "SNAP",
            {0, 1}},
           {"preview, nothing typed: every rule in order",
            &mixed(),
            std::nullopt,
            "",
            {0, 1, 2, 3, 4, 5, 6, 7}},
           {"preview, rules of every application", &mixed(), std::nullopt, "TIDY", {1, 2, 6}},
           {"preview, a blank is not trimmed", &mixed(), std::nullopt, " ", {0, 1, 2, 5, 6, 7}},
           {"preview, not normalized: two blanks match no label",
            &mixed(),
            std::nullopt,
            "tidy  up",
            {}},
           {"preview, no fuzzy match", &mixed(), std::nullopt, "tidy uo", {}},
           {"preview, full lowercase of a capital", &mixed(), std::nullopt, "\u00c9T\u00c9", {7}},
           {"preview, nothing matches", &test::compiled_starter(), std::nullopt, "zzz", {}},
       }) {
    EXPECT_EQ(palette_row_rules(*c.book, c.app, c.text), c.rules) << c.name;
  }
}

// The order of the checks is paused, the notice while nothing is typed, preview, no rows, the
// count while nothing is typed, and last the route. Each pair of neighbours matters where both
// hold: a preview without rows reports the preview, and a phrase of another application without
// rows reports that nothing matches. A single blank counts as typed, so it hides the notice.
TEST(PaletteView, StatusLineFirstMatchWins) {
  using enum RouteKind;
  struct Case {
    std::string_view name;
    // Filled by position: paused, notice, typed text, whether there is a target, row count, route,
    // shortcut label. A field added in the middle would shift the values in every case.
    PaletteLineFacts facts;
    std::string_view line;
  };
  // Shows up in the preview line alone, where Tray only can take its place.
  const std::string_view label = "Ctrl+Space";
  for (const Case& c : std::vector<Case>{
           {"paused whatever else holds",
            {true, "Ctrl+Space is taken.", "", false, 0, Unknown, label},
            "Paused. Resume in Options"},
           {"paused while typing",
            {true, "", "snap", true, 2, Unique, label},
            "Paused. Resume in Options"},
           {"the notice while nothing is typed",
            {false, "Ctrl+Space is taken.", "", true, 16, Unknown, label},
            "Ctrl+Space is taken."},
           {"the notice before the preview line",
            {false, "Ctrl+Space is taken.", "", false, 21, Unknown, "Tray only"},
            "Ctrl+Space is taken."},
           {"typing replaces the notice",
            {false, "Ctrl+Space is taken.", "snap left", true, 1, Unique, label},
            "Matching commands"},
           {"a blank is typed text",
            {false, "Ctrl+Space is taken.", " ", true, 16, Unknown, label},
            "Suggestions only. Choose a row to run it."},
           {"preview",
            {false, "", "", false, 21, Unknown, label},
            "Preview only. Focus an app and press Ctrl+Space"},
           {"preview without a shortcut",
            {false, "", "snap", false, 2, Unknown, "Tray only"},
            "Preview only. Focus an app and press Tray only"},
           {"preview wins over no rows",
            {false, "", "zzz", false, 0, Unknown, label},
            "Preview only. Focus an app and press Ctrl+Space"},
           {"no rows wins over the route",
            {false, "", "tidy note", true, 0, WrongApp, label},
            "No matching rules. Try \u201Csnap right\u201D or clear the search."},
           {"nothing typed", {false, "", "", true, 12, Unknown, label}, "12 available commands"},
           {"one row, nothing typed",
            {false, "", "", true, 1, Unknown, label},
            "1 available commands"},
           {"unique", {false, "", "maximize", true, 1, Unique, label}, "Matching commands"},
           {"ambiguous",
            {false, "", "same", true, 2, Ambiguous, label},
            "Multiple matches. Select a command below."},
           {"unknown",
            {false, "", "tab", true, 3, Unknown, label},
            "Suggestions only. Choose a row to run it."},
           {"another application's",
            {false, "", "tidy note", true, 1, WrongApp, label},
            "Suggestions only. Choose a row to run it."},
       }) {
    EXPECT_EQ(palette_status_line(c.facts), c.line) << c.name;
  }
}

struct ViewCase {
  std::string_view name;
  const Rulebook* book;
  std::optional<AppKind> app;
  std::string_view text;
  bool paused;
  std::string_view notice;
  // Indices into the case's book, in the order the rows are expected.
  Indices rules;
  std::string_view message;
};

// Runs the choice of rules and the status line together. With a target the text is normalized, so
// "  Next TAB " is a full match for rule 5. For the browser, "tidy note" is Notepad's phrase and
// can't run, but it begins the browser's own "tidy notes", so row 6 is offered as a suggestion.
// Pausing replaces the message and leaves the rows in place.
TEST(PaletteView, WhatARefreshShows) {
  for (const ViewCase& c : std::vector<ViewCase>{
           {"edge, nothing typed",
            &test::compiled_starter(),
            AppKind::Edge,
            "",
            false,
            "",
            {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 0, 1, 2, 3, 4},
            "16 available commands"},
           {"edge, a phrase",
            &test::compiled_starter(),
            AppKind::Edge,
            "  Next TAB ",
            false,
            "",
            {5},
            "Matching commands"},
           {"edge, part of phrases",
            &test::compiled_starter(),
            AppKind::Edge,
            "tab",
            false,
            "",
            {5, 6, 7},
            "Suggestions only. Choose a row to run it."},
           {"any window, a shared phrase",
            &mixed(),
            AppKind::Other,
            "same",
            false,
            "",
            {3, 4},
            "Multiple matches. Select a command below."},
           {"edge, another application's phrase that begins one of its own",
            &mixed(),
            AppKind::Edge,
            "tidy note",
            false,
            "",
            {6},
            "Suggestions only. Choose a row to run it."},
           {"any window, another application's phrase alone",
            &mixed(),
            AppKind::Other,
            "browser thing",
            false,
            "",
            {},
            "No matching rules. Try \u201Csnap right\u201D or clear the search."},
           {"the notice",
            &test::compiled_starter(),
            AppKind::Notepad,
            "",
            false,
            "F9 is unavailable for x",
            {0, 1, 2, 3, 4},
            "F9 is unavailable for x"},
           {"paused",
            &test::compiled_starter(),
            AppKind::Notepad,
            "maximize",
            true,
            "",
            {2, 4},
            "Paused. Resume in Options"},
           {"preview",
            &test::compiled_starter(),
            std::nullopt,
            "SNAP",
            false,
            "",
            {0, 1},
            "Preview only. Focus an app and press Ctrl+Alt+Space"},
           {"preview, nothing matches",
            &test::compiled_starter(),
            std::nullopt,
            "zzz",
            false,
            "",
            {},
            "Preview only. Focus an app and press Ctrl+Alt+Space"},
       }) {
    const PaletteView view =
        palette_view(*c.book, c.app, c.text, c.paused, c.notice, "Ctrl+Alt+Space");
    EXPECT_EQ(view.row_rules, c.rules) << c.name;
    EXPECT_EQ(view.message, c.message) << c.name;
    EXPECT_EQ(view.header, target_label(c.app)) << c.name;
    // Stops on a wrong count, because the loop below indexes the rows by the expected length.
    ASSERT_EQ(view.rows.size(), c.rules.size()) << c.name;
    for (std::size_t i = 0; i < c.rules.size(); ++i) {
      // Row i has to be built from the rule at the same place in the list of indices. If the two
      // slipped apart, choosing a row would point at another rule.
      EXPECT_EQ(view.rows[i], palette_row(c.book->rules[c.rules[i]])) << c.name << " row " << i;
    }
  }
}

// The view keeps all twelve rows, and it is the layout that stops at six: the height is 190 + 6 *
// 44 = 454, and the list ends at 136 + 264 = 400.
TEST(PaletteView, TwelveSuggestionsShowSixRowsAndTheFullHeight) {
  std::string text = "version: 1\npalette: Ctrl+Space\nrules:\n";
  for (int i = 0; i < 12; ++i) {
    // The blanks at the start of each piece are YAML nesting: trigger and action must line up with
    // id to belong to the same rule.
    text += "  - id: r" + std::to_string(i) + "\n    trigger: {exact: rule " + std::to_string(i) +
            "}\n    action: maximize\n";
  }
  const Rulebook book = compile_or_fail(text);
  const PaletteView view = palette_view(book, AppKind::Other, "", false, "", "Ctrl+Space");
  EXPECT_EQ(view.rows.size(), 12U);
  EXPECT_EQ(view.message, "12 available commands");
  EXPECT_EQ(view.rows[11], (PaletteRow{"Rule 11", "Window", 2}));
  EXPECT_EQ(palette_size(view.rows.size(), 96), (Size{580, 454}));
  EXPECT_EQ(palette_list_rect(view.rows.size(), 96), (Rect{18, 136, 562, 400}));
  // A preview that matches nothing has no rows, so the window shrinks to its height without a
  // list, 190.
  const PaletteView none = palette_view(book, std::nullopt, "zzz", false, "", "Ctrl+Space");
  EXPECT_EQ(palette_size(none.rows.size(), 96), (Size{580, 190}));
}

}  // namespace
}  // namespace pm
