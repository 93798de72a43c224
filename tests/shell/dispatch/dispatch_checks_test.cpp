/*
 * Checks the two lookups a dispatch makes before it acts: which rule a selected palette row stands
 * for, and whether a rule may run over the target application. The second runs over a small
 * compiled rulebook with one rule added by hand.
 */
#include "shell/dispatch/dispatch_checks.h"

#include <gtest/gtest.h>

#include <vector>

namespace pm {
namespace {

TEST(DispatchChecks, TheSelectedRowGivesItsRuleOnlyWhenItIsARow) {
  const std::vector<std::size_t> rows = {4, 0, 9};
  EXPECT_EQ(selected_rule(rows, 0), 4U);
  // Rule 0 is a real result, so a caller must test for nullopt and not for zero.
  EXPECT_EQ(selected_rule(rows, 1), 0U);
  EXPECT_EQ(selected_rule(rows, 2), 9U);
  EXPECT_EQ(selected_rule(rows, 3), std::nullopt);
  // Negative selections, such as -1 for none, must be refused before any conversion to an unsigned
  // index.
  EXPECT_EQ(selected_rule(rows, -1), std::nullopt);
  EXPECT_EQ(selected_rule(rows, -2), std::nullopt);
  EXPECT_EQ(selected_rule({}, 0), std::nullopt);
}

Rulebook book() {
  auto compiled = compile_rulebook(
      "version: 1\nrules:\n"
      "  - {id: any, trigger: {exact: a}, action: maximize}\n"
      "  - {id: edge, trigger: {exact: b}, when: {app: msedge.exe}, steps: [snap_left, "
      "address_bar]}\n"
      "  - {id: folder, trigger: {exact: c}, when: {app: explorer.exe}, action: parent_folder}\n"
      "  - {id: editor, trigger: {exact: d}, when: {app: notepad.exe}, action: minimize}\n");
  EXPECT_TRUE(compiled.has_value()) << compiled.error();
  // EXPECT does not stop the function, so a failed compile goes on with an empty rulebook instead
  // of reading a missing value.
  Rulebook b = compiled ? std::move(*compiled) : Rulebook{};
  // No compiler lets this through: no application, yet a browser step. Only the step test
  // keeps it from running outside Edge.
  CompiledRule loose;
  loose.id = "loose";
  loose.label = "e";
  loose.phrases = {"e"};
  loose.steps = {Action::maximize, Action::next_tab};
  // Becomes rule 4, after the four compiled ones.
  b.rules.push_back(std::move(loose));
  return b;
}

TEST(DispatchChecks, ARuleFitsItsApplicationAndEveryStepFitsTheTarget) {
  const Rulebook b = book();
  using enum AppKind;
  struct Case {
    std::size_t rule;
    AppKind app;
    bool fits;
  };
  // Rules 5 and 999 are past the end and must give false rather than read outside the list.
  for (const Case& c : std::vector<Case>{
           {0, Other, true},
           {0, Notepad, true},
           {0, Edge, true},
           {0, Explorer, true},
           {1, Edge, true},
           {1, Notepad, false},
           {1, Explorer, false},
           {1, Other, false},
           {2, Explorer, true},
           {2, Edge, false},
           {3, Notepad, true},
           {3, Other, false},
           {4, Edge, true},
           {4, Notepad, false},
           {4, Other, false},
           {5, Other, false},
           {999, Edge, false},
       }) {
    EXPECT_EQ(rule_fits_target_app(b, c.rule, c.app), c.fits)
        << "rule " << c.rule << " app " << static_cast<int>(c.app);
  }
}

}  // namespace
}  // namespace pm
