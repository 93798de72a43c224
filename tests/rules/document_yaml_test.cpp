/*
 * Feeds YAML texts to read_document_yaml and checks either the exact error message or the values
 * of the document it returns. The failure cases are pairs of input and message, grouped into
 * suites that all run through one parameterized test; the plain tests cover successful reads and
 * the limits on nesting and alias replay. Small builders put the rule lines of a case behind a
 * fixed prefix. The expected messages contain lines and columns counted over the whole text, so
 * changing a prefix by one line or one character shifts the positions in the cases built on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/document.h"

namespace pm {
namespace {

// The names stand in the order in which the reader lists them, since the messages for an unknown
// step are compared whole. Counted from zero, parent_folder is number 15, the code that later
// cases use for it as an action.
constexpr std::string_view ACTION_LIST =
    "`snap_left`, `snap_right`, `maximize`, `restore`, `minimize`, `next_tab`, `previous_tab`, "
    "`last_tab`, `address_bar`, `find_on_page`, `zoom_in`, `zoom_out`, `reset_zoom`, `page_top`, "
    "`page_bottom`, `parent_folder`, `go_back`, `go_forward`, `search_folder`, `edit_path`";

// A rulebook of the ordinary shape with one rule whose lines the cases replace.
std::string with_rule(std::string_view rule_lines) {
  std::string text = "version: 1\nrules:\n  - id: a\n    trigger: {exact: go}\n";
  text += rule_lines;
  return text;
}

// One failing read. The message is compared in full: the path to the value, if there is one, then
// the reason, then the position, if there is one, with lines and columns counted from 1.
struct Failure {
  std::string text;
  std::string message;
};

// Adds nothing to the gtest base; it exists so that several suites can be instantiated for the
// same test. Each instantiation needs its own prefix, such as Document or Rules.
class YamlFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(YamlFailure, Message) {
  const auto doc = read_document_yaml(GetParam().text);
  // The assertion leaves the test when a document came back, so that error() is read only after a
  // failure. The input is printed because the generated test names carry just an index.
  ASSERT_FALSE(doc.has_value()) << GetParam().text;
  EXPECT_EQ(doc.error(), GetParam().message) << GetParam().text;
}

// Cases for the top-level fields. "version: " is nine characters long, which puts its value at
// column 10. A number of the right kind but out of range is an invalid value (70000 is above the
// u16 maximum of 65535, 4294967296 is one above that of u32), while a negative one is an invalid
// type. The wide numbers are powers of two: 0x1 with sixteen zeros is 2^64, and 0b1 with seventy
// zeros is 2^70. An explicit ~ for `exclude` is refused, although leaving its value empty is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Document, YamlFailure,
    ::testing::Values(
        Failure{"", "missing field `version`"},
        Failure{"# only a comment\n", "missing field `version` at line 2 column 1"},
        Failure{"version: 1\n", "missing field `rules`"},
        Failure{"5", "invalid type: integer `5`, expected struct Document"},
        Failure{"- a\n", "invalid type: sequence, expected struct Document"},
        Failure{"version: 1\nrules: []\n---\nversion: 1\n",
                "deserializing from YAML containing more than one document is not supported"},
        Failure{"version: 1.5\n",
                "version: invalid type: floating point `1.5`, expected u16 at line 1 column 10"},
        Failure{"version: 70000\n",
                "version: invalid value: integer `70000`, expected u16 at line 1 column 10"},
        Failure{"version: -1\n",
                "version: invalid type: integer `-1`, expected u16 at line 1 column 10"},
        Failure{"version: -01\n",
                "version: invalid type: integer `-1`, expected u16 at line 1 column 10"},
        Failure{"version: '01'\n",
                "version: invalid type: string \"01\", expected u16 at line 1 column 10"},
        Failure{"version: 0070000\n",
                "version: invalid value: integer `70000`, expected u16 at line 1 column 10"},
        // Integers wider than 64 bits, in any base, are written in base 10.
        Failure{"version: 99999999999999999999\n",
                "version: invalid value: integer `99999999999999999999`, expected u16 at line 1 "
                "column 10"},
        Failure{"version: 0x10000000000000000\n",
                "version: invalid value: integer `18446744073709551616`, expected u16 at line 1 "
                "column 10"},
        Failure{"version: 1\ncapture_fps: +000340282366920938463463374607431768211456\n",
                "capture_fps: invalid value: integer `340282366920938463463374607431768211456`, "
                "expected u32 at line 2 column 14"},
        Failure{"version: -99999999999999999999\n",
                "version: invalid type: integer `-99999999999999999999`, expected u16 at line 1 "
                "column 10"},
        Failure{
            "version: 1\nexclude: 0b1" + std::string(70, '0') + "\n",
            "exclude: invalid type: integer `1180591620717411303424`, expected struct Exclusions "
            "at line 2 column 10"},
        // What was found is shown with the escapes of a debug string.
        Failure{
            "version: \"\\u00a0\\t\u00e9\"\n",
            "version: invalid type: string \"\\u{a0}\\t\u00e9\", expected u16 at line 1 column 10"},
        Failure{"version: '1'\n",
                "version: invalid type: string \"1\", expected u16 at line 1 column 10"},
        Failure{
            "version: 1\ncapture_fps: 4294967296\nrules: []\n",
            "capture_fps: invalid value: integer `4294967296`, expected u32 at line 2 column 14"},
        Failure{
            "version: 1\nexclude: ~\nrules: []\n",
            "exclude: invalid type: unit value, expected struct Exclusions at line 2 column 10"},
        Failure{"version: 1\nexclude: {apps: ~}\nrules: []\n",
                "exclude.apps: invalid type: unit value, expected a sequence at line 2 column 17"},
        Failure{"version: 1\nrules: {}\n",
                "rules: invalid type: map, expected a sequence at line 2 column 8"},
        Failure{"version: 1\nversion: 2\n", "duplicate field `version`"},
        Failure{"version: 1\nrules: []\nextra: 1\n",
                "unknown field `extra`, expected one of `version`, `palette`, `retention_days`, "
                "`capture_fps`, `exclude`, `rules` at line 3 column 1"},
        Failure{"version: 1\nrules: []\n[a]: 1\n",
                "invalid type: sequence, expected field identifier at line 3 column 1"}));

// Cases inside a rule. A repeated key is an error even if its first value was null, and is
// reported at the start of the rule, whereas an unknown key is reported where it stands. `<<` gets
// no merge treatment and counts as an unknown field. An empty `trigger:` reads as a mapping
// without entries, so the complaint is the missing `exact`, placed right after the colon at column
// 13. The words yes and 'true' are strings here, not booleans.
INSTANTIATE_TEST_SUITE_P(
    Rules, YamlFailure,
    ::testing::Values(
        Failure{"version: 1\nrules:\n  - id: a\n    id: b\n    trigger: {exact: go}\n",
                "rules[0]: duplicate field `id` at line 3 column 5"},
        Failure{"version: 1\nrules:\n  - id: a\n    shortcut: ~\n    shortcut: Ctrl+Space\n    "
                "trigger: {exact: go}\n",
                "rules[0]: duplicate field `shortcut` at line 3 column 5"},
        Failure{
            with_rule("    <<: {id: b}\n"),
            "rules[0]: unknown field `<<`, expected one of `id`, `trigger`, `when`, `shortcut`, "
            "`action`, `steps`, `expect`, `enabled` at line 5 column 5"},
        Failure{"version: 1\nrules:\n  - trigger: {exact: go}\n",
                "rules[0]: missing field `id` at line 3 column 5"},
        Failure{"version: 1\nrules:\n  - id: a\n    trigger:\n",
                "rules[0].trigger: missing field `exact` at line 4 column 13"},
        Failure{"version: 1\nrules:\n  - id: a\n    trigger: {exact: go, aliases: 5}\n",
                "rules[0].trigger.aliases: invalid type: integer `5`, expected a sequence at line "
                "4 column 35"},
        Failure{"version: 1\nrules:\n  - id: a\n    trigger: {exact: go, aliases: ~}\n",
                "rules[0].trigger.aliases: invalid type: unit value, expected a sequence at line 4 "
                "column 35"},
        Failure{"version: 1\nrules:\n  - id: a\n    trigger: {exact: [go]}\n",
                "rules[0].trigger.exact: invalid type: sequence, expected a string at line 4 "
                "column 22"},
        Failure{"version: 1\nrules:\n  - id: a\n    trigger: ''\n",
                "rules[0].trigger: invalid type: string \"\", expected struct Trigger at line 4 "
                "column 14"},
        Failure{with_rule("    when: {app: msedge.exe, application: x}\n"),
                "rules[0].when: unknown field `application`, expected `app` or `window` at line 5 "
                "column 29"},
        Failure{with_rule("    expect: {tab: next}\n"),
                "rules[0].expect: unknown field `tab`, expected `active_tab` at line 5 column 14"},
        Failure{with_rule("    expect: {}\n"),
                "rules[0].expect: missing field `active_tab` at line 5 column 13"},
        Failure{with_rule("    enabled: yes\n"),
                "rules[0].enabled: invalid type: string \"yes\", expected a boolean at line 5 "
                "column 14"},
        Failure{with_rule("    enabled: 'true'\n"),
                "rules[0].enabled: invalid type: string \"true\", expected a boolean at line 5 "
                "column 14"},
        Failure{with_rule("    *x : 1\n"), "unknown anchor at line 5 column 5"}));

INSTANTIATE_TEST_SUITE_P(
    Actions, YamlFailure,
    ::testing::Values(
        Failure{
            with_rule("    action: !next_tab\n"),
            "rules[0].action: untagged and internally tagged enums do not support enum input at "
            "line 5 column 13"},
        Failure{
            with_rule("    action: [a, !x b]\n"),
            "rules[0].action[1]: untagged and internally tagged enums do not support enum input at "
            "line 5 column 17"},
        Failure{
            with_rule("    action: {type: hotkey, keys: [Ctrl, 9]}\n"),
            "rules[0]: data did not match any variant of untagged enum Spec at line 3 column 5"},
        Failure{
            with_rule("    action: {next_tab: x}\n"),
            "rules[0]: data did not match any variant of untagged enum Spec at line 3 column 5"},
        // An integer wider than 64 bits is neither a name nor a chord.
        Failure{
            with_rule("    action: 99999999999999999999\n"),
            "rules[0]: data did not match any variant of untagged enum Spec at line 3 column 5"},
        Failure{
            with_rule("    action: {type: hotkey, keys: [Ctrl, Tab], 0x1" + std::string(20, '0') +
                      ": x}\n"),
            "rules[0]: data did not match any variant of untagged enum Spec at line 3 column 5"},
        Failure{with_rule("    steps: [snap_left, adress_bar]\n"),
                "rules[0].steps[1]: unknown variant `adress_bar`, expected one of " +
                    std::string(ACTION_LIST) + " at line 5 column 24"},
        Failure{
            with_rule("    steps:\n      - {snap_left: ~}\n"),
            "rules[0].steps[0]: invalid type: map, expected a YAML tag starting with '!' at line 6 "
            "column 9"},
        Failure{
            with_rule("    steps:\n      - [snap_left]\n"),
            "rules[0].steps[0]: invalid type: sequence, expected a YAML tag starting with '!' at "
            "line 6 column 9"},
        Failure{
            with_rule("    steps: [!snap_left x]\n"),
            "rules[0].steps[0]: invalid value: string \"x\", expected null at line 5 column 13"},
        Failure{with_rule("    steps: [!adress_bar ~]\n"),
                "rules[0].steps[0]: unknown variant `adress_bar`, expected one of " +
                    std::string(ACTION_LIST) + " at line 5 column 13"}));

// Errors from the scanner and parser, which carry no field path. Bytes are checked inside comments
// too: the cut-off sequence E2 82 follows the thirteen characters of "version: 1 # " and is
// reported at column 14. C0 80 is an overlong form, ED A0 80 encodes a surrogate, and 28 cannot
// continue a sequence begun by C3. When editing these literals, remember that a C++ hex escape
// swallows all hex digits after it, so the next character must not be one.
INSTANTIATE_TEST_SUITE_P(
    Syntax, YamlFailure,
    ::testing::Values(
        Failure{"version: 1\nrules: [\n", "did not find expected node content at line 3 column 1"},
        Failure{"version: 1\n\trules: []\n",
                "found a tab character that violates indentation at line 2 column 1, while "
                "scanning a plain "
                "scalar at line 1 column 10"},
        // A syntax error after a record that already failed is not reported.
        Failure{"version: x\nrules: [\n",
                "version: invalid type: string \"x\", expected u16 at line 1 column 10"},
        // The refused character is reported where it stands, after the records before it.
        Failure{"version: 1\nrules: []\n# \x01\n",
                "control characters are not allowed at line 3 column 3"},
        Failure{"version: x\nrules: []\n# \x01\n",
                "version: invalid type: string \"x\", expected u16 at line 1 column 10"},
        Failure{"version: 1\nrules: [\"\xC3\xA9\xFF\"]\n",
                "invalid leading UTF-8 octet at line 2 column 11"},
        Failure{"\x01", "control characters are not allowed at line 1 column 1"},
        Failure{"version: 1 # \xE2\x82", "incomplete UTF-8 octet sequence at line 1 column 14"},
        Failure{"version: \xC0\x80", "invalid length of a UTF-8 sequence at line 1 column 10"},
        Failure{"version: 1 # \xED\xA0\x80", "invalid Unicode character at line 1 column 14"},
        Failure{"version: \xC3\x28", "invalid trailing UTF-8 octet at line 1 column 10"},
        // CR LF is one line break and NEL another; columns count characters.
        Failure{"version: 1\r\n\xC2\x85# \xC3\xA9\x7F",
                "control characters are not allowed at line 3 column 4"}));

// The first rule anchors values of every kind; the second rule's lines, given by the cases, use
// them. An alias reads as its anchored value, at the path where the alias stands and with the
// position of the anchored node.
std::string with_anchors(std::string_view second_rule) {
  std::string text =
      "version: &one 1\n"
      "palette: &none ~\n"
      "rules:\n"
      "  - id: &id a\n"
      "    trigger: &t {exact: &word go, aliases: &list [x, y]}\n"
      "    shortcut: &tagged !k Ctrl+K\n"
      "    enabled: &yes true\n"
      "    steps: [&step snap_left]\n"
      "    expect: &m {active_tab: x}\n"
      "    action: &spec {type: hotkey, keys: &keys [Ctrl, Tab]}\n"
      "  - id: b\n";
  text += second_rule;
  return text;
}

TEST(YamlDocument, AliasesReadAsTheirAnchors) {
  // An alias can refer only to an anchor that came earlier in the text, which is why
  // `retention_days` and `capture_fps` stand after the rules. The anchors are also used in other
  // fields than the ones they were set in: *id becomes a trigger text, *keys a sequence, and *step
  // an action.
  const auto doc =
      read_document_yaml(with_anchors("    trigger: {exact: *id, aliases: *list, sequence: *keys}\n"
                                      "    when: *none\n"
                                      "    shortcut: *word\n"
                                      "    enabled: *yes\n"
                                      "    steps: [*step, maximize]\n"
                                      "    expect: *m\n"
                                      "    action: *spec\n"
                                      "  - id: *word\n"
                                      "    trigger: *t\n"
                                      "    action: *step\n"
                                      "retention_days: *one\n"
                                      "capture_fps: *one\n"));
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(doc->retention_days, 1);
  EXPECT_EQ(doc->capture_fps, 1u);
  // Must stop the test on a mismatch, since the lines below index the second and third rule.
  ASSERT_EQ(doc->rules.size(), 3u);
  const Definition& second = doc->rules[1];
  // The members are given in the order exact, aliases, regex, sequence; the nullopt is the regex
  // that the rule leaves out.
  EXPECT_EQ(second.trigger,
            (Trigger{"a", {"x", "y"}, std::nullopt, std::vector<std::string>{"Ctrl", "Tab"}}));
  // The anchored value is ~, so the alias leaves the optional field without a value, just as a
  // null written in place does.
  EXPECT_FALSE(second.when.has_value());
  EXPECT_EQ(second.shortcut, "go");
  EXPECT_EQ(second.enabled, true);
  EXPECT_EQ(second.steps, (std::vector<Action>{Action::snap_left, Action::maximize}));
  EXPECT_EQ(second.expect, Expectation{"x"});
  EXPECT_EQ(second.action, Spec(Chord{"hotkey", {"Ctrl", "Tab"}}));
  EXPECT_EQ(doc->rules[2].id, "go");
  EXPECT_EQ(doc->rules[2].trigger, doc->rules[0].trigger);
  // The anchor was set on an element of `steps`, yet it reads as an action, because what is
  // replayed is the plain scalar snap_left.
  EXPECT_EQ(doc->rules[2].action, Spec(Action::snap_left));
}

std::string nested_alias(int anchored, int around) {
  const auto n = [](int k, char c) { return std::string(static_cast<std::size_t>(k), c); };
  // The anchored brackets sit at levels 5 to 124, below the document, the rules, the rule and the
  // action's list, and so pass in place. The alias replays them beneath `around` more levels. With
  // 120 and 8, twelve levels are in use before the replay, so its 117th bracket would enter level
  // 129; that bracket is at column 20 + 116 = 136. With 120 and 4, the depth is exactly 128 and
  // the read goes on to fail on the form of the action.
  return with_anchors("    trigger: {exact: go}\n    action: [&deep " + n(anchored, '[') +
                      n(anchored, ']') + ", " + n(around, '[') + "*deep" + n(around, ']') + "]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, YamlFailure,
    ::testing::Values(
        Failure{with_anchors("    trigger: {exact: go}\nretention_days: *word\n"),
                "retention_days: invalid type: string \"go\", expected u16 at line 5 column 25"},
        Failure{with_anchors("    trigger: {exact: *list}\n"),
                "rules[1].trigger.exact: invalid type: sequence, expected a string at line 5 "
                "column 44"},
        Failure{with_anchors("    trigger: {exact: go}\n    enabled: *word\n"),
                "rules[1].enabled: invalid type: string \"go\", expected a boolean at line 5 "
                "column 25"},
        Failure{
            with_anchors("    trigger: {exact: go, aliases: *t}\n"),
            "rules[1].trigger.aliases: invalid type: map, expected a sequence at line 5 column 14"},
        Failure{with_anchors("    trigger: *word\n"),
                "rules[1].trigger: invalid type: string \"go\", expected struct Trigger at line 5 "
                "column 25"},
        Failure{with_anchors("    trigger: *m\n"),
                "rules[1].trigger: unknown field `active_tab`, expected one of `exact`, `aliases`, "
                "`regex`, `sequence` at line 9 column 17"},
        Failure{with_anchors("    trigger: {exact: go}\n    when: *m\n"),
                "rules[1].when: unknown field `active_tab`, expected `app` or `window` at line 9 "
                "column 17"},
        Failure{with_anchors("    trigger: {exact: go}\n    when: *list\n"),
                "rules[1].when: invalid type: sequence, expected struct Scope at line 5 column 44"},
        Failure{
            with_anchors("    trigger: {exact: go}\n    steps: [maximize, *t]\n"),
            "rules[1].steps[1]: invalid type: map, expected a YAML tag starting with '!' at line "
            "5 column 14"},
        Failure{with_anchors("    trigger: {exact: go}\n    steps: [*word]\n"),
                "rules[1].steps[0]: unknown variant `go`, expected one of " +
                    std::string(ACTION_LIST) + " at line 5 column 25"},
        Failure{
            with_anchors("    trigger: {exact: go}\n    action: [*tagged]\n"),
            "rules[1].action[0]: untagged and internally tagged enums do not support enum input "
            "at line 6 column 15"},
        Failure{
            with_anchors("    trigger: {exact: go}\n    action: *word\n"),
            "rules[1]: data did not match any variant of untagged enum Spec at line 11 column 5"},
        // The levels used where the alias stands count against the anchored node's own.
        Failure{nested_alias(120, 8), "recursion limit exceeded at line 13 column 136"},
        Failure{
            nested_alias(120, 4),
            "rules[1]: data did not match any variant of untagged enum Spec at line 11 column 5"}));

// The length is in characters, not in repetitions. The unit must hold at least one character, or
// the loop would not end.
std::string repeat(std::string_view unit, std::size_t length) {
  std::string out;
  while (out.size() < length) out += unit;
  // The last copy may reach past the length, so it is cut, possibly in the middle of a unit.
  out.resize(length);
  return out;
}

// The largest rulebook: one rule whose action is `unit` repeated.
std::string deep_action(std::string_view unit) {
  const std::string rule = with_rule("    action: ");
  return rule + repeat(unit, 131072 - rule.size());
}

// However deep the brackets go, the read fails where it would enter the 129th level, or earlier
// with what the text before says: a rule takes three levels and its action the next 125.
INSTANTIATE_TEST_SUITE_P(
    DeepNesting, YamlFailure,
    ::testing::Values(
        Failure{repeat("[", 131000), "invalid type: sequence, expected struct Document"},
        Failure{repeat("{", 131000),
                "invalid type: map, expected field identifier at line 1 column 2"},
        Failure{deep_action("["), "recursion limit exceeded at line 5 column 138"},
        Failure{deep_action("{"), "recursion limit exceeded at line 5 column 138"},
        Failure{deep_action("[{"), "recursion limit exceeded at line 5 column 138"},
        Failure{deep_action("[ { "), "recursion limit exceeded at line 5 column 263"},
        Failure{deep_action("[\t"), "recursion limit exceeded at line 5 column 263"},
        Failure{deep_action("[a, "), "recursion limit exceeded at line 5 column 513"},
        Failure{deep_action("[\n"), "recursion limit exceeded at line 130 column 1"},
        // What follows the brackets within the parser's look-ahead still counts: a bracket
        // that starts a key, an unclosed quote, a bracket at the indentation of a mapping key.
        Failure{repeat("[", 200) + repeat("]", 200) + ": x",
                "invalid type: sequence, expected field identifier"},
        Failure{with_rule("    action: ") + repeat("[", 300) + "\"" + repeat("[", 300),
                "found unexpected end of stream at line 5 column 614, while scanning a quoted "
                "scalar at line 5 column 313"},
        Failure{"version: 1\nrules: []\n" + repeat("[", 131000),
                "could not find expected ':' at line 3 column 1026, while scanning a simple key "
                "at line 3 column 1"}));

TEST(YamlDocument, NestingLimit) {
  // Document, rules and the rule take three levels; the action may take the remaining 125.
  const auto nested = [](int n) {
    // The brackets are closed again, so that the depth alone decides and no syntax error can come
    // first.
    return with_rule("    action: " + std::string(static_cast<std::size_t>(n), '[') +
                     std::string(static_cast<std::size_t>(n), ']') + "\n");
  };
  EXPECT_EQ(read_document_yaml(nested(126)).error(),
            "recursion limit exceeded at line 5 column 138");
  // The message about the action's form shows that all 125 levels were accepted: the read got past
  // the nesting and failed only because empty lists are no action.
  EXPECT_EQ(read_document_yaml(nested(125)).error(),
            "rules[0]: data did not match any variant of untagged enum Spec at line 3 column 5");
}

// Anchors that hold ten aliases of the anchor before: the replays grow tenfold per level.
TEST(YamlDocument, RepetitionLimitOnNestedAliases) {
  // The innermost list counts three events: its start, the scalar and its end. Fully expanded, a1
  // has 2 + 10 * 3 = 32 events, a2 has 322, and a7 would have more than 32 million, from a text of
  // only a few hundred characters.
  std::string text =
      "version: 1\nrules:\n  - id: a\n    trigger: {exact: go}\n    action: [&a0 [go]";
  for (int i = 1; i <= 7; ++i) {
    text += ", &a" + std::to_string(i) + " [";
    // Each level refers to the anchor just before it, which is already complete at this point.
    for (int k = 0; k < 10; ++k) text += (k ? ", *a" : "*a") + std::to_string(i - 1);
    text += "]";
  }
  text += "]\n";
  // The message has neither a path nor a position, unlike the one for the recursion limit.
  EXPECT_EQ(read_document_yaml(text).error(), "repetition limit exceeded");
}

// One alias may replay a large anchor: what counts is the events replayed, not the aliases
// followed, and at most a million of them.
std::string big_anchor_book(int scalars, int aliases) {
  // The big list is anchored where a list of texts is valid, so the first rule reads without
  // error. The second rule then repeats it in an action, where a list of lists fits no form. Every
  // such book therefore fails, and the message tells whether the repetition limit was reached
  // before the form was judged.
  std::string text = "version: 1\nrules:\n  - id: a\n    trigger: {exact: go, aliases: &big [";
  for (int i = 0; i < scalars; ++i) text += i ? ",a" : "a";
  text += "]}\n  - id: b\n    trigger: {exact: go}\n    action: [";
  for (int i = 0; i < aliases; ++i) text += i ? ",*big" : "*big";
  text += "]\n";
  return text;
}

constexpr std::string_view NOT_A_SPEC =
    "rules[1]: data did not match any variant of untagged enum Spec at line 5 column 5";

TEST(YamlDocument, RepetitionLimitOnReplayedEvents) {
  // About 670 events: 150 aliases (far fewer than 100 times the events) replay 75,000 events,
  // more than 100 times the events of the document; 100 aliases replay 50,000.
  EXPECT_EQ(read_document_yaml(big_anchor_book(500, 150)).error(), "repetition limit exceeded");
  // The replay of about 50,000 events stays below the allowance of roughly 67,000, which is 100
  // times the 670 events.
  EXPECT_EQ(read_document_yaml(big_anchor_book(500, 100)).error(), NOT_A_SPEC);
}

TEST(YamlDocument, RepetitionLimitCappedAtAMillionEvents) {
  // 20,000-odd events would allow two million replayed events; a million is the most.
  EXPECT_EQ(read_document_yaml(big_anchor_book(20000, 51)).error(), "repetition limit exceeded");
  // 49 replays make about 980,000 events. The two counts lie on either side of the cap without
  // landing on it, as the start and end of each list count as events too.
  EXPECT_EQ(read_document_yaml(big_anchor_book(20000, 49)).error(), NOT_A_SPEC);
}

TEST(YamlDocument, OrdinaryShape) {
  // One document with the accepted spellings side by side. The five rules differ in how they write
  // the action: a mapping with type and keys, a bare name, a name as a key with a null value, a
  // list of type and keys, and a numeric code as a key.
  const std::string text =
      "# rules\n"
      "version: 0x1\n"
      "palette: Ctrl+Alt+K\n"
      "retention_days: 30\n"
      "capture_fps: 60\n"
      "exclude: {apps: [a.exe], titles: [Private, \"x y\"]}\n"
      "rules:\n"
      "  - id: edge.next-tab\n"
      "    trigger: &t {exact: next tab, aliases: [tab, 'the tab'], regex: 'n(ext)?', sequence: "
      "[a, b]}\n"
      "    when: {app: msedge.exe, window: browser}\n"
      "    shortcut: Ctrl+Alt+N\n"
      "    action: {type: hotkey, keys: [Ctrl, Tab]}\n"
      "    expect: {active_tab: next}\n"
      "    enabled: False\n"
      "  - id: 42\n"
      "    trigger: *t\n"
      "    action: next_tab\n"
      "  - id: c\n"
      "    trigger: {exact: ~}\n"
      "    action: {next_tab: ~}\n"
      "    when: ~\n"
      "    shortcut: null\n"
      "    enabled:\n"
      "    steps: [!snap_left, maximize, !go_back ~]\n"
      "  - id: d\n"
      "    trigger: {exact: true}\n"
      "    shortcut: \"null\"\n"
      "    action: [hotkey, [Ctrl, \"9\"]]\n"
      "  - id: e\n"
      "    trigger: {exact: e}\n"
      "    action: {15: ~}\n";
  const auto doc = read_document_yaml(text);
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(doc->version, 1);
  EXPECT_EQ(doc->palette, "Ctrl+Alt+K");
  EXPECT_EQ(doc->retention_days, 30);
  EXPECT_EQ(doc->capture_fps, 60u);
  EXPECT_EQ(doc->exclude, (Exclusions{{"a.exe"}, {"Private", "x y"}}));
  // Guards the indexing of all five rules below.
  ASSERT_EQ(doc->rules.size(), 5u);

  const Definition& first = doc->rules[0];
  const Trigger trigger{
      "next tab", {"tab", "the tab"}, "n(ext)?", std::vector<std::string>{"a", "b"}};
  EXPECT_EQ(first.trigger, trigger);
  EXPECT_EQ(first.when, (Scope{"msedge.exe", "browser"}));
  EXPECT_EQ(first.shortcut, "Ctrl+Alt+N");
  EXPECT_EQ(first.action, Spec(Chord{"hotkey", {"Ctrl", "Tab"}}));
  EXPECT_EQ(first.expect, Expectation{"next"});
  // The capitalised False is read as a boolean, while words such as yes are not.
  EXPECT_EQ(first.enabled, false);
  EXPECT_FALSE(first.steps.has_value());

  // An unquoted number in a text field is kept as its characters.
  EXPECT_EQ(doc->rules[1].id, "42");
  EXPECT_EQ(doc->rules[1].trigger, trigger);
  EXPECT_EQ(doc->rules[1].action, Spec(Action::next_tab));

  const Definition& third = doc->rules[2];
  // A required text takes even the null sign literally, whereas the optional fields of the same
  // rule turn ~, null and an empty value into no value.
  EXPECT_EQ(third.trigger.exact, "~");
  EXPECT_TRUE(third.trigger.aliases.empty());
  EXPECT_EQ(third.action, Spec(Action::next_tab));
  EXPECT_FALSE(third.when.has_value());
  EXPECT_FALSE(third.shortcut.has_value());
  EXPECT_FALSE(third.enabled.has_value());
  // A step may carry its name as a tag, with a null value or with none at all; order is kept
  // across the mixed spellings.
  EXPECT_EQ(third.steps,
            (std::vector<Action>{Action::snap_left, Action::maximize, Action::go_back}));

  EXPECT_EQ(doc->rules[3].trigger.exact, "true");
  // The quotes make this a text; the bare null in the rule before it left the field empty.
  EXPECT_EQ(doc->rules[3].shortcut, "null");
  // The key 9 has to be quoted, because inside an action an unquoted 9 is an integer and the chord
  // would not match.
  EXPECT_EQ(doc->rules[3].action, Spec(Chord{"hotkey", {"Ctrl", "9"}}));
  // The action was written as {15: ~}, and 15 is the position of this name in the list of actions,
  // counted from zero.
  EXPECT_EQ(doc->rules[4].action, Spec(Action::parent_folder));
}

// An integer is a plain scalar of digits in one of four bases, leading zeros and a "+" allowed;
// a text is the scalar as written.
TEST(YamlDocument, IntegersAndTexts) {
  struct Case {
    std::string_view version, retention_days, capture_fps;
  };
  // Every row spells the same three numbers, 1, 7 and 30, because the checks in the loop are
  // fixed; a new row has to do the same. A leading zero does not mean octal: 0030 is thirty, and
  // octal needs the 0o prefix. 0x1E and 0b11110 are both 30.
  for (const Case& c :
       {Case{"01", "07", "0030"}, Case{"+01", "+007", "+0x1E"}, Case{"0x01", "0o07", "0b11110"},
        Case{"00001", "000000000000000000000007", "30"}}) {
    const std::string text = "version: " + std::string(c.version) +
                             "\nretention_days: " + std::string(c.retention_days) +
                             "\ncapture_fps: " + std::string(c.capture_fps) + "\nrules: []\n";
    const auto doc = read_document_yaml(text);
    ASSERT_TRUE(doc.has_value()) << text << doc.error();
    EXPECT_EQ(doc->version, 1) << text;
    EXPECT_EQ(doc->retention_days, 7) << text;
    EXPECT_EQ(doc->capture_fps, 30u) << text;
  }

  // The same kind of scalars as above, now placed in text fields, where signs, leading zeros and
  // base prefixes must survive unchanged.
  const auto doc = read_document_yaml(
      "version: 1\nrules:\n  - id: 007\n    trigger: {exact: +01, aliases: [00, -0, 0x1]}\n"
      "    action: {015: ~}\n  - id: b\n    trigger: {exact: b}\n    action: [hotkey, [Ctrl, "
      "\"09\"]]\n");
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(doc->rules[0].id, "007");
  // Had these been read as numbers first, 00 and -0 would have become equal and 0x1 would have
  // lost its base.
  EXPECT_EQ(doc->rules[0].trigger,
            (Trigger{"+01", {"00", "-0", "0x1"}, std::nullopt, std::nullopt}));
  // In an action the plain scalars take their types: 015 is the code of parent_folder, and an
  // unquoted 09 is no key name.
  EXPECT_EQ(doc->rules[0].action, Spec(Action::parent_folder));
  // The quoted form keeps its leading zero and is accepted as a key.
  EXPECT_EQ(doc->rules[1].action, Spec(Chord{"hotkey", {"Ctrl", "09"}}));
  EXPECT_EQ(read_document_yaml(with_rule("    action: [hotkey, [Ctrl, 09]]\n")).error(),
            "rules[0]: data did not match any variant of untagged enum Spec at line 3 column 5");
}

TEST(YamlDocument, EmptyValuesFillDefaults) {
  // Both keys are present with nothing after the colon, which differs from the two neighbouring
  // cases: leaving `rules` out altogether is a missing field, and writing ~ for `exclude` is a
  // type error.
  const auto doc = read_document_yaml("version: 1\nexclude:\nrules:\n");
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(doc->exclude, Exclusions{});
  EXPECT_TRUE(doc->rules.empty());
  // `palette` does not appear in the text at all, and an optional field that is left out has no
  // value.
  EXPECT_FALSE(doc->palette.has_value());
}

}  // namespace
}  // namespace pm
