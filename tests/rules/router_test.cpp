#include "rules/router.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/compiled_rulebook.h"
#include "rules/rulebook.h"
#include "rules/starter.h"

namespace pm {
namespace {

using test::compile_or_fail;

// Phrases shared between rules of different applications, a sequence and patterns, each rule
// placed so that the walk order decides the verdict.
constexpr std::string_view ROUTING_RULEBOOK = R"yaml(version: 1
rules:
  - id: snap
    trigger: {exact: Snap Left, aliases: [move left]}
    action: snap_left
  - id: edge.shared
    trigger: {exact: next tab, aliases: [shared]}
    when: {app: msedge.exe}
    action: next_tab
  - id: any.shared
    trigger: {exact: shared}
    action: maximize
  - id: edge.first
    trigger: {exact: edge only, aliases: [wrong then right]}
    when: {app: msedge.exe}
    action: zoom_in
  - id: explorer.later
    trigger: {exact: folder later, aliases: [wrong then right]}
    when: {app: explorer.exe}
    action: go_back
  - id: sequence
    trigger: {exact: sequence rule, sequence: [Open, THING]}
    action: restore
  - id: edge.pattern
    trigger: {exact: pattern rule, regex: 'tab [0-9]+'}
    when: {app: msedge.exe}
    action: last_tab
  - id: capitals
    trigger: {exact: capitals rule, regex: 'Caps [a-z]+'}
    action: snap_right
  - id: capitals.insensitive
    trigger: {exact: insensitive rule, regex: '(?i)Loud [a-z]+'}
    action: snap_right
  - id: any.tab-three
    trigger: {exact: tab 3}
    action: minimize
)yaml";

struct RouteCase {
  AppKind app;
  std::string_view command;
  RouteOutcome expected;
};

constexpr RouteOutcome UNKNOWN = RouteOutcome::of(RouteKind::Unknown);
constexpr RouteOutcome AMBIGUOUS = RouteOutcome::of(RouteKind::Ambiguous);
constexpr RouteOutcome WRONG_APP = RouteOutcome::of(RouteKind::WrongApp);
constexpr RouteOutcome unique(std::size_t rule) { return RouteOutcome::unique(rule); }

TEST(RouteCommand, VerdictsFollowTheWalkOverTheRules) {
  const Rulebook book = compile_or_fail(ROUTING_RULEBOOK);
  ASSERT_EQ(book.rules.size(), 10u);
  const std::vector<RouteCase> cases = {
      // Nothing to route.
      {AppKind::Other, "", UNKNOWN},
      {AppKind::Other, " \t\r\n\u3000 ", UNKNOWN},
      // Case and runs of white space never matter; extra words do.
      {AppKind::Other, "  SNAP \t  Left  ", unique(0)},
      {AppKind::Notepad, "Move\u00A0LEFT", unique(0)},
      {AppKind::Other, "snap left now", UNKNOWN},
      {AppKind::Other, "snap", UNKNOWN},
      // The same phrase for Edge only and for any application.
      {AppKind::Edge, "shared", AMBIGUOUS},
      {AppKind::Notepad, "shared", unique(2)},
      // Rules of another application alone give WrongApp; a later rule that may run here wins,
      // and a later one that may not never spoils a Unique.
      {AppKind::Explorer, "edge only", WRONG_APP},
      {AppKind::Explorer, "wrong then right", unique(4)},
      {AppKind::Edge, "wrong then right", unique(3)},
      {AppKind::Notepad, "wrong then right", WRONG_APP},
      {AppKind::Other, "next tab", WRONG_APP},
      // A sequence is the command's words one for one.
      {AppKind::Other, "open thing", unique(5)},
      {AppKind::Other, "  OPEN   Thing ", unique(5)},
      {AppKind::Other, "open big thing", UNKNOWN},
      {AppKind::Other, "open thing now", UNKNOWN},
      {AppKind::Other, "open", UNKNOWN},
      {AppKind::Other, "openthing", UNKNOWN},
      // A pattern matches the whole normalized command only.
      {AppKind::Edge, "Tab 12", unique(6)},
      {AppKind::Edge, "tab 12 more", UNKNOWN},
      {AppKind::Edge, "go tab 12", UNKNOWN},
      {AppKind::Notepad, "tab 12", WRONG_APP},
      {AppKind::Edge, "tab 3", AMBIGUOUS},
      {AppKind::Notepad, "tab 3", unique(9)},
      // The pattern sees lowercase text: capitals in it match only with the engine's flag.
      {AppKind::Other, "Caps on", UNKNOWN},
      {AppKind::Other, "LOUD noise", unique(8)},
  };
  for (const RouteCase& c : cases) {
    const RouteOutcome got = route_command(book, c.app, c.command);
    EXPECT_EQ(got, c.expected) << "command \"" << c.command << "\" in " << app_kind_name(c.app)
                               << " gave " << route_kind_name(got.kind) << " " << got.rule;
  }
}

TEST(RouteCommand, LengthIsCountedInCharactersAsTyped) {
  const Rulebook book = compile_or_fail(ROUTING_RULEBOOK);
  // "snap left" is 9 characters; U+3000 is white space of 3 bytes, so bytes would overcount.
  auto padded = [](std::string_view pad, std::size_t count) {
    std::string text = "snap left";
    for (std::size_t i = 0; i < count; ++i) text += pad;
    return text;
  };
  EXPECT_EQ(route_command(book, AppKind::Other, padded("\u3000", 151)), unique(0));
  EXPECT_EQ(route_command(book, AppKind::Other, padded("\u3000", 152)), UNKNOWN);
  EXPECT_EQ(route_command(book, AppKind::Other, padded(" ", 151)), unique(0));
  EXPECT_EQ(route_command(book, AppKind::Other, padded(" ", 152)), UNKNOWN);
}

TEST(RouteOutcomeValue, IndexMattersOnlyForUnique) {
  EXPECT_EQ(unique(3), unique(3));
  EXPECT_NE(unique(3), unique(4));
  EXPECT_EQ((RouteOutcome{RouteKind::Ambiguous, 7}), AMBIGUOUS);
  EXPECT_NE(unique(0), UNKNOWN);
  EXPECT_EQ(route_kind_name(RouteKind::WrongApp), "WrongApp");
  EXPECT_EQ(route_kind_name(RouteKind::Unique), "Unique");
}

TEST(RuleAllowedInApp, ApplicationAndEveryStepMustFit) {
  const Rulebook starter = compile_or_fail(STARTER_RULEBOOK);
  ASSERT_EQ(starter.rules.size(), 21u);
  struct Case {
    std::size_t rule;
    bool other, notepad, edge, explorer;
  };
  const std::vector<Case> cases = {
      {0, true, true, true, true},      // window.left: any application
      {4, true, true, true, true},      // window.minimize
      {5, false, false, true, false},   // edge.next-tab
      {15, false, false, false, true},  // explorer.parent
      {20, false, false, true, false},  // edge.research: snap_left, then address_bar
  };
  for (const Case& c : cases) {
    const CompiledRule& rule = starter.rules[c.rule];
    EXPECT_EQ(rule_allowed_in_app(rule, AppKind::Other), c.other) << rule.id;
    EXPECT_EQ(rule_allowed_in_app(rule, AppKind::Notepad), c.notepad) << rule.id;
    EXPECT_EQ(rule_allowed_in_app(rule, AppKind::Edge), c.edge) << rule.id;
    EXPECT_EQ(rule_allowed_in_app(rule, AppKind::Explorer), c.explorer) << rule.id;
  }
}

// The executor repeats the test on rules it is handed, so the steps are examined on their own
// and not trusted to agree with the rule's application.
TEST(RuleAllowedInApp, StepsAreCheckedEvenWhereTheCompilerWouldRefuse) {
  CompiledRule any_app_chord;
  any_app_chord.steps = {Action::snap_left, Action::next_tab};
  EXPECT_TRUE(rule_allowed_in_app(any_app_chord, AppKind::Edge));
  EXPECT_FALSE(rule_allowed_in_app(any_app_chord, AppKind::Notepad));
  EXPECT_FALSE(rule_allowed_in_app(any_app_chord, AppKind::Other));

  CompiledRule mismatched;
  mismatched.app = AppKind::Explorer;
  mismatched.steps = {Action::zoom_in};
  for (AppKind app : {AppKind::Other, AppKind::Notepad, AppKind::Edge, AppKind::Explorer})
    EXPECT_FALSE(rule_allowed_in_app(mismatched, app)) << app_kind_name(app);

  CompiledRule notepad_window;
  notepad_window.app = AppKind::Notepad;
  notepad_window.steps = {Action::maximize};
  EXPECT_TRUE(rule_allowed_in_app(notepad_window, AppKind::Notepad));
  EXPECT_FALSE(rule_allowed_in_app(notepad_window, AppKind::Other));
}

}  // namespace
}  // namespace pm
