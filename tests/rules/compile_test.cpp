/*
 * Feeds small rulebooks to the compiler and checks either the exact refusal message or the fields
 * of the compiled result. Text helpers build YAML around a known valid rule, and the refusal
 * tables share one comparing loop. A refusal carries a single message, so cases with two faults
 * fix the order of the checks: settings, then rules from first to last, then the need for an
 * enabled rule, then exclusions. Many limits are tested from both sides, with one table refusing a
 * value just past the limit and another accepting the limit itself.
 */
#include <gtest/gtest.h>

#include <format>
#include <string>
#include <vector>

#include "base/siphash.h"
#include "rules/compiled_rulebook.h"
#include "rules/rulebook.h"

namespace pm {
namespace {

// Short names for the modifier bits. Expected combinations join them with a bitwise or, so the
// order in which a shortcut text names its modifiers has no effect on the comparison.
constexpr std::uint32_t ALT = KeyCombo::ALT;
constexpr std::uint32_t CTRL = KeyCombo::CTRL;
constexpr std::uint32_t SHIFT = KeyCombo::SHIFT;

// One entry of `rules` in YAML flow form.
std::string entry(std::string_view fields) { return std::format("  - {{{}}}\n", fields); }

// Settings go between the version line and the rules, so a settings string has to end with its own
// newline; without it the rules key would be joined to the last setting. The version digit is at
// index 9 of the result, which the version 2 case relies on.
std::string book(std::string_view rules, std::string_view settings = "") {
  return std::format("version: 1\n{}rules:\n{}", settings, rules);
}

// Valid by itself and without a shortcut or a pattern, so it adds nothing to the shortcut and
// pattern checks of a case that includes it. It does take the id ok, and the repeated-id case
// makes use of that.
const std::string OK_RULE = entry("id: ok, trigger: {exact: ok}, action: maximize");

// A rulebook whose second rule has these fields, so that messages show position 2.
std::string second(std::string_view fields, std::string_view settings = "") {
  // The valid rule comes first and passes, so the compiler has to move on before it meets the rule
  // under test. This also shows that the reported position is counted and not fixed at 1.
  return book(OK_RULE + entry(fields), settings);
}

// Numbers the ids and phrases so that none repeats, which leaves the count as the thing under
// test. The extra text lands inside the trigger braces, so it must be empty or start with a comma:
// for i = 3 and ", regex: 'p[0-9]'" the trigger is {exact: r3, regex: 'p[0-9]'}.
std::string many(std::size_t count, std::string_view extra) {
  std::string rules;
  for (std::size_t i = 0; i < count; ++i) {
    rules +=
        entry(std::format("id: r{0}, trigger: {{exact: r{0}{1}}}, action: maximize", i, extra));
  }
  return rules;
}

// The separator goes between pieces and not after the last, so x three times with a comma and a
// space gives "x, x, x", a list of exactly three items once bracketed. A count of 0 gives an empty
// string.
std::string repeated(std::string_view piece, std::size_t count, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out += separator;
    out += piece;
  }
  return out;
}

// A valid rulebook padded with a comment to exactly `size` bytes.
std::string padded_to(std::size_t size) {
  std::string text = book(OK_RULE);
  text += "#";
  // The # is already counted in the text size, and the 1 leaves room for the closing newline. The
  // valid rulebook takes 71 bytes, 72 with the #, so a size of 131072 needs 130999 fillers: 72 +
  // 130999 + 1 = 131072. The size must be at least 73, because the unsigned subtraction would wrap
  // below that.
  text += std::string(size - text.size() - 1, 'x');
  text += "\n";
  return text;
}

using test::compile_or_fail;

struct Refusal {
  // Names the case in a failure report; the message cannot do that, since many rows expect the
  // same one.
  std::string what;
  std::string text;
  // Compared as a whole, so the position, the id in parentheses and the wording are all pinned.
  std::string message;
};

// Uses expectations that do not stop the loop, so one run reports all the rows that fail.
void expect_refusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    const auto compiled = compile_rulebook(c.text);
    // A compiled result has no error to read, so an unexpected success is recorded as a failure
    // and the row is left before the comparison.
    if (compiled) {
      ADD_FAILURE() << c.what << ": compiled, expected \"" << c.message << "\"";
      continue;
    }
    EXPECT_EQ(compiled.error(), c.message) << c.what;
  }
}

// The rows with two faults pin the order among settings: version and rule count come before the
// palette, retention comes before the frame rate, and settings come before the first rule. The
// size limit is 128 * 1024 = 131072 bytes, so a text of 131073 is the smallest one refused. A
// missing rules value and an empty list get the same message as a wrong version, because one check
// covers both conditions.
TEST(CompileRulebook, RefusesRulebookSettings) {
  expect_refusals({
      {"one byte over the size", padded_to(131073), "rulebook exceeds 128 KiB"},
      {"empty text goes to YAML", "", "missing field `version`"},
      {"comment only", "# nothing\n", "missing field `version` at line 2 column 1"},
      {"reader message passes through", "version: 1.5\n",
       "version: invalid type: floating point `1.5`, expected u16 at line 1 column 10"},
      {"version 2", book(OK_RULE).replace(9, 1, "2"), "expected version 1 and 1 to 256 rules"},
      {"no rules", "version: 1\nrules: []\n", "expected version 1 and 1 to 256 rules"},
      {"rules without a value", "version: 1\nrules:\n", "expected version 1 and 1 to 256 rules"},
      {"257 rules", book(many(257, "")), "expected version 1 and 1 to 256 rules"},
      {"version before palette", "version: 2\npalette: Ctrl+K\nrules: []\n",
       "expected version 1 and 1 to 256 rules"},
      {"palette of Ctrl and a letter", book(OK_RULE, "palette: Ctrl+K\n"),
       "use Ctrl+Space or Ctrl with Alt or Shift and a key"},
      {"palette with a function key", book(OK_RULE, "palette: Ctrl+Alt+F5\n"),
       "end the shortcut with Space, a letter or a digit"},
      {"retention 366", book(OK_RULE, "retention_days: 366\n"), "retention_days must be 0 to 365"},
      {"retention before frame rate", book(OK_RULE, "retention_days: 400\ncapture_fps: 45\n"),
       "retention_days must be 0 to 365"},
      {"frame rate 45", book(OK_RULE, "capture_fps: 45\n"), "capture_fps must be 30 or 60"},
      {"frame rate 0", book(OK_RULE, "capture_fps: 0\n"), "capture_fps must be 30 or 60"},
      {"settings before rules", book(entry("id: Bad, trigger: {exact: a}"), "capture_fps: 1\n"),
       "capture_fps must be 30 or 60"},
  });
}

// A rule's message starts with its position and its id, and an id that is too long is cut to 48
// characters, not bytes: 60 two-byte characters are cut to 96 bytes, which never splits a
// character. The pattern limit is about the whole rulebook and has no such prefix. Steps are
// examined in order, so [minimize, next_tab] fails on minimize while [next_tab, minimize] fails on
// next_tab. Shortcuts are compared after parsing, so alt+ctrl+k repeats Ctrl+Alt+K, and the
// palette's own shortcut counts as taken.
TEST(CompileRulebook, RefusesRules) {
  // Twelve characters over the limit, so the expected prefix differs visibly from the id in the
  // text and the cut itself is tested.
  const std::string id60(60, 'w');
  const std::string wide_id = repeated("\xC3\xA9", 60, "");  // 60 characters, 120 bytes
  // One more than the ten steps allowed. The steps are valid window actions, so the count is the
  // sole reason for the refusal.
  const std::string eleven = repeated("maximize", 11, ", ");
  // One more than the 16 allowed, for aliases and for sequence words alike. Both lists use the
  // same text, since x is a valid phrase and a valid single word.
  const std::string aliases17 = repeated("x", 17, ", ");
  expect_refusals({
      {"long id, cut in the prefix",
       second("id: " + id60 + ", trigger: {exact: a}, action: maximize"),
       "rule 2 (" + id60.substr(0, 48) + "): use a unique lowercase ID, up to 48 characters"},
      {"id cut by characters", second("id: " + wide_id + ", trigger: {exact: a}, action: maximize"),
       "rule 2 (" + wide_id.substr(0, 96) + "): use a unique lowercase ID, up to 48 characters"},
      {"capital in id", second("id: Window.left, trigger: {exact: a}, action: maximize"),
       "rule 2 (Window.left): use a unique lowercase ID, up to 48 characters"},
      {"space in id", second("id: 'a b', trigger: {exact: a}, action: maximize"),
       "rule 2 (a b): use a unique lowercase ID, up to 48 characters"},
      {"empty id", second("id: '', trigger: {exact: a}, action: maximize"),
       "rule 2 (): use a unique lowercase ID, up to 48 characters"},
      {"id of a disabled rule repeated",
       book(entry("id: ok, trigger: {exact: a}, action: maximize, enabled: false") + OK_RULE),
       "rule 2 (ok): use a unique lowercase ID, up to 48 characters"},
      {"unknown program",
       second("id: r, trigger: {exact: a}, when: {app: chrome.exe}, action: maximize"),
       "rule 2 (r): expected msedge.exe, explorer.exe or notepad.exe"},
      {"program as a path",
       second("id: r, trigger: {exact: a}, when: {app: 'C:\\msedge.exe'}, action: maximize"),
       "rule 2 (r): expected msedge.exe, explorer.exe or notepad.exe"},
      {"window word in capitals",
       second("id: r, trigger: {exact: a}, when: {app: msedge.exe, window: Browser}, action: "
              "maximize"),
       "rule 2 (r): window kind does not match app"},
      {"window word of another app",
       second("id: r, trigger: {exact: a}, when: {app: notepad.exe, window: folder}, action: "
              "maximize"),
       "rule 2 (r): window kind does not match app"},
      {"action and steps", second("id: r, trigger: {exact: a}, action: maximize, steps: [restore]"),
       "rule 2 (r): specify one approved action or 1 to 10 steps"},
      {"neither action nor steps", second("id: r, trigger: {exact: a}"),
       "rule 2 (r): specify one approved action or 1 to 10 steps"},
      {"empty steps", second("id: r, trigger: {exact: a}, steps: []"),
       "rule 2 (r): specify one approved action or 1 to 10 steps"},
      {"eleven steps", second("id: r, trigger: {exact: a}, steps: [" + eleven + "]"),
       "rule 2 (r): specify one approved action or 1 to 10 steps"},
      {"chord type in capitals",
       second("id: r, trigger: {exact: a}, when: {app: msedge.exe}, action: {type: Hotkey, keys: "
              "[Ctrl, Tab]}"),
       "rule 2 (r): specify one approved action or 1 to 10 steps"},
      {"chord without an app",
       second("id: r, trigger: {exact: a}, action: {type: hotkey, keys: [Ctrl, Tab]}"),
       "rule 2 (r): hotkey is outside the approved actions for this app"},
      {"chord for Notepad",
       second("id: r, trigger: {exact: a}, when: {app: notepad.exe}, action: {type: hotkey, keys: "
              "[Ctrl, Tab]}"),
       "rule 2 (r): hotkey is outside the approved actions for this app"},
      {"chord keys in lowercase",
       second("id: r, trigger: {exact: a}, when: {app: msedge.exe}, action: {type: hotkey, keys: "
              "[ctrl, tab]}"),
       "rule 2 (r): hotkey is outside the approved actions for this app"},
      {"browser action without an app", second("id: r, trigger: {exact: a}, action: next_tab"),
       "rule 2 (r): next_tab requires an explicit matching app"},
      {"folder action in Edge",
       second("id: r, trigger: {exact: a}, when: {app: msedge.exe}, action: parent_folder"),
       "rule 2 (r): parent_folder requires an explicit matching app"},
      {"browser step in Explorer",
       second("id: r, trigger: {exact: a}, when: {app: explorer.exe}, steps: [snap_left, zoom_in]"),
       "rule 2 (r): zoom_in requires an explicit matching app"},
      {"minimize first", second("id: r, trigger: {exact: a}, steps: [minimize, snap_left]"),
       "rule 2 (r): minimize must be last"},
      {"minimize examined before a later step",
       second("id: r, trigger: {exact: a}, steps: [minimize, next_tab]"),
       "rule 2 (r): minimize must be last"},
      {"a bad step before minimize",
       second("id: r, trigger: {exact: a}, steps: [next_tab, minimize]"),
       "rule 2 (r): next_tab requires an explicit matching app"},
      {"expectation with two steps",
       second("id: r, trigger: {exact: a}, when: {app: msedge.exe}, steps: [next_tab, next_tab], "
              "expect: {active_tab: next}"),
       "rule 2 (r): expectation conflicts with verified action"},
      {"expectation of another tab",
       second("id: r, trigger: {exact: a}, when: {app: msedge.exe}, action: next_tab, "
              "expect: {active_tab: previous}"),
       "rule 2 (r): expectation conflicts with verified action"},
      {"expectation of a window action",
       second("id: r, trigger: {exact: a}, action: maximize, expect: {active_tab: next}"),
       "rule 2 (r): expectation conflicts with verified action"},
      {"phrase of spaces", second("id: r, trigger: {exact: '   '}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"17 aliases",
       second("id: r, trigger: {exact: a, aliases: [" + aliases17 + "]}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"empty alias", second("id: r, trigger: {exact: a, aliases: [b, '']}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"161 characters",
       second("id: r, trigger: {exact: " + std::string(161, 'a') + "}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"161 two-byte characters",
       second("id: r, trigger: {exact: " + repeated("\xC3\xA9", 161, "") + "}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"C0 control", second("id: r, trigger: {exact: \"a\\x01b\"}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"DEL", second("id: r, trigger: {exact: \"a\\x7Fb\"}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"C1 control", second("id: r, trigger: {exact: a, aliases: [\"a\\x9Fb\"]}, action: maximize"),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"empty pattern", second("id: r, trigger: {exact: a, regex: ''}, action: maximize"),
       "rule 2 (r): pattern length must be 1 to 256 bytes"},
      {"pattern of 257 bytes",
       second("id: r, trigger: {exact: a, regex: " + std::string(257, 'p') + "}, action: maximize"),
       "rule 2 (r): pattern length must be 1 to 256 bytes"},
      {"pattern matching the empty text",
       second("id: r, trigger: {exact: a, regex: 'a*'}, action: maximize"),
       "rule 2 (r): pattern must not match an empty command"},
      {"pattern with an empty alternative",
       second("id: r, trigger: {exact: a, regex: 'go|'}, action: maximize"),
       "rule 2 (r): pattern must not match an empty command"},
      {"unbalanced parenthesis",
       second("id: r, trigger: {exact: a, regex: 'a(b'}, action: maximize"),
       "rule 2 (r): invalid pattern: missing ): a(b"},
      {"pattern escaping a template",
       second("id: r, trigger: {exact: a, regex: 'a)|(b'}, action: maximize"),
       "rule 2 (r): invalid pattern: unexpected ): a)|(b"},
      {"thirty nested groups",
       second("id: r, trigger: {exact: a, regex: '" + std::string(30, '(') + "a" +
              std::string(30, ')') + "'}, action: maximize"),
       "rule 2 (r): invalid pattern: nested more than 24 levels deep"},
      {"program over the size limit",
       second("id: r, trigger: {exact: a, regex: '\\pL{500}'}, action: maximize"),
       "rule 2 (r): invalid pattern: Compiled regex exceeds size limit of 131072 bytes."},
      {"empty sequence", second("id: r, trigger: {exact: a, sequence: []}, action: maximize"),
       "rule 2 (r): sequence requires 1 to 16 single words"},
      {"17 words",
       second("id: r, trigger: {exact: a, sequence: [" + aliases17 + "]}, action: maximize"),
       "rule 2 (r): sequence requires 1 to 16 single words"},
      {"word with a space",
       second("id: r, trigger: {exact: a, sequence: [zoom, 'in now']}, action: maximize"),
       "rule 2 (r): sequence requires 1 to 16 single words"},
      {"word of white space",
       second("id: r, trigger: {exact: a, sequence: [zoom, ' ']}, action: maximize"),
       "rule 2 (r): sequence requires 1 to 16 single words"},
      {"bad shortcut text",
       second("id: r, trigger: {exact: a}, shortcut: Ctrl+K, action: maximize"),
       "rule 2 (r): use Ctrl+Space or Ctrl with Alt or Shift and a key"},
      {"shortcut of the palette",
       second("id: r, trigger: {exact: a}, shortcut: ctrl + space, action: maximize"),
       "rule 2 (r): duplicate shortcut"},
      {"shortcut of the changed palette",
       second("id: r, trigger: {exact: a}, shortcut: Ctrl+Shift+P, action: maximize",
              "palette: Shift+Ctrl+P\n"),
       "rule 2 (r): duplicate shortcut"},
      {"shortcut of an earlier rule",
       book(entry("id: a, trigger: {exact: a}, shortcut: Ctrl+Alt+K, action: maximize") +
            entry("id: b, trigger: {exact: b}, shortcut: alt+ctrl+k, action: restore")),
       "rule 2 (b): duplicate shortcut"},
      {"33 patterns", book(many(33, ", regex: 'p[0-9]'")), "limit 32 patterns per rulebook"},
      {"first failing check of a rule", second("id: R, trigger: {exact: ''}, when: {app: x.exe}"),
       "rule 2 (R): use a unique lowercase ID, up to 48 characters"},
      {"first failing rule",
       book(entry("id: a, trigger: {exact: ''}, action: maximize") +
            entry("id: B, trigger: {exact: a}, action: maximize")),
       "rule 1 (a): provide a label and up to 16 aliases of 1 to 160 characters"},
  });
}

// Turning a rule off does not excuse its faults: its id, app, steps, phrases, pattern, sequence
// and shortcut text are checked as for an enabled rule, and it keeps its place in the count. If
// disabled rules were dropped before validation, these texts would compile, because the first rule
// is valid.
TEST(CompileRulebook, DisabledRulesAreValidatedAtTheirOwnPosition) {
  // Appended after the other fields of a rule, hence the leading comma.
  const std::string off = ", enabled: false";
  expect_refusals({
      {"id", second("id: R, trigger: {exact: a}, action: maximize" + off),
       "rule 2 (R): use a unique lowercase ID, up to 48 characters"},
      {"app", second("id: r, trigger: {exact: a}, when: {app: a.exe}, action: maximize" + off),
       "rule 2 (r): expected msedge.exe, explorer.exe or notepad.exe"},
      {"step", second("id: r, trigger: {exact: a}, action: go_back" + off),
       "rule 2 (r): go_back requires an explicit matching app"},
      {"phrase", second("id: r, trigger: {exact: ' '}, action: maximize" + off),
       "rule 2 (r): provide a label and up to 16 aliases of 1 to 160 characters"},
      {"pattern", second("id: r, trigger: {exact: a, regex: '['}, action: maximize" + off),
       "rule 2 (r): invalid pattern: missing ]: ["},
      {"sequence", second("id: r, trigger: {exact: a, sequence: []}, action: maximize" + off),
       "rule 2 (r): sequence requires 1 to 16 single words"},
      {"shortcut text",
       second("id: r, trigger: {exact: a}, shortcut: Win+K, action: maximize" + off),
       "rule 2 (r): use Ctrl, Alt or Shift for modifiers"},
      {"all rules disabled",
       book(entry("id: a, trigger: {exact: a}, action: maximize" + off) +
            entry("id: b, trigger: {exact: b}, action: maximize" + off)),
       "enable at least one rule"},
      // Exclusions come after the rules, so their error is not reached.
      {"all disabled with a bad exclusion",
       book(entry("id: a, trigger: {exact: a}, action: maximize" + off),
            "exclude: {apps: ['*.exe']}\n"),
       "enable at least one rule"},
  });
}

// An exclusion belongs to no rule, so its message has no position or id in front. The list of 129
// titles is one past the limit of 128. The rule in these books is valid and enabled, which is
// needed for the compiler to get as far as the exclusions.
TEST(CompileRulebook, RefusesExclusionsUnprefixed) {
  expect_refusals({
      {"too many", book(OK_RULE, "exclude: {titles: [" + repeated("t", 129, ", ") + "]}\n"),
       "at most 128 exclusions"},
      {"blank title", book(OK_RULE, "exclude: {titles: ['  ']}\n"), "invalid exclusion"},
      {"path", book(OK_RULE, "exclude: {apps: ['C:\\Windows\\notepad.exe']}\n"),
       "excluded apps must use file names such as notepad.exe"},
  });
}

// An opening brace after any leading white space selects the JSON reader and other text goes to
// YAML. The choice is final: a text that one reader refuses is not tried with the other, as the
// flow mapping below shows.
TEST(CompileRulebook, ChoosesTheReaderByTheFirstCharacter) {
  const std::string json_book =
      R"({"version": 1, "rules": [{"id": "a", "trigger": {"exact": "A"}, "action": "maximize"}]})";
  // Spaces, tabs and line breaks before the brace are passed over when the reader is chosen, and
  // JSON itself allows them, so this text compiles.
  EXPECT_EQ(compile_or_fail(" \r\n\t" + json_book).rules.size(), 1u);
  // A no-break space is White_Space, so the JSON reader gets the text and refuses the space.
  const auto nbsp = compile_rulebook("\xC2\xA0" + json_book);
  ASSERT_FALSE(nbsp.has_value());
  // Column 1 shows that the reader was given the text with the space still in front. JSON permits
  // just four white space characters, and the no-break space is not among them.
  EXPECT_EQ(nbsp.error(), "expected value at line 1 column 1");
  // A YAML flow mapping is read as JSON, and accepted only as valid JSON.
  const std::string flow = "{version: 1, rules: [{id: a, trigger: {exact: a}, action: maximize}]}";
  // Shows that the text is good YAML, so the refusal that follows can come only from the choice of
  // reader and not from the text.
  ASSERT_TRUE(read_document_yaml(flow).has_value());
  const auto as_json = compile_rulebook(flow);
  ASSERT_FALSE(as_json.has_value());
  // The expected message is taken from the JSON reader itself. This proves which reader ran and
  // that its message passes through unchanged, without fixing its wording here.
  EXPECT_EQ(as_json.error(), read_document_json(flow).error());
  // Anything else is YAML, even a JSON array.
  const auto array = compile_rulebook("[1]");
  ASSERT_FALSE(array.has_value());
  // The same comparison in the other direction: the message has to be the YAML reader's, although
  // the text is also valid JSON.
  EXPECT_EQ(array.error(), read_document_yaml("[1]").error());
}

// The same rule checks apply after the JSON reader, with the same messages. A rule may also be
// written as an array, where the place of a value decides its field: the sixth item is the steps
// list, so [minimize, restore] there is refused because minimize is not last. The chord row shows
// the array form for an action, refused since the rule names no app.
TEST(CompileRulebook, RefusesJsonRulebooks) {
  // Doubled braces are literal ones for std::format, and the single pair is where the rule goes.
  // The rule text is an argument and is not scanned for braces, so it is written plainly.
  const auto rules = [](std::string_view rule) {
    return std::format(R"({{"version": 1, "rules": [{}]}})", rule);
  };
  // The trailing text row takes its expected message from the JSON reader, given the identical
  // text, so the compiler must pass it on without a rule prefix.
  expect_refusals({
      {"version 2",
       R"({"version": 2, "rules": [{"id": "a", "trigger": {"exact": "a"}, "action": "maximize"}]})",
       "expected version 1 and 1 to 256 rules"},
      {"bad id", rules(R"({"id": "A", "trigger": {"exact": "a"}, "action": "maximize"})"),
       "rule 1 (A): use a unique lowercase ID, up to 48 characters"},
      {"array form of a rule",
       rules(
           R"(["a", ["a", [], null, null], null, null, null, ["minimize", "restore"], null, null])"),
       "rule 1 (a): minimize must be last"},
      {"chord in array form",
       rules(R"({"id": "a", "trigger": {"exact": "a"}, "action": ["hotkey", ["Ctrl", "Tab"]]})"),
       "rule 1 (a): hotkey is outside the approved actions for this app"},
      {"trailing text",
       rules(R"({"id": "a", "trigger": {"exact": "a"}, "action": "maximize"})") + " x",
       read_document_json(rules(R"({"id": "a", "trigger": {"exact": "a"}, "action": "maximize"})") +
                          " x")
           .error()},
  });
}

// One rulebook sets the optional fields together, with letter case and spacing that differ from
// the stored form, so that each expectation below also checks the folding. The disabled rule uses
// the shortcut of the first one, which is allowed because a disabled rule claims no shortcut.
TEST(CompileRulebook, CompilesEveryField) {
  const Rulebook compiled = compile_or_fail(book(
      entry(
          "id: edge.tab, trigger: {exact: '  Next   TAB ', aliases: [Tab  Right, next tab], "
          "regex: 'tab [0-9]+', sequence: [' Go', TAB]}, when: {app: MSEDGE.EXE, window: browser}, "
          "shortcut: shift + ctrl + 0, action: {type: hotkey, keys: [Ctrl, Tab]}, "
          "expect: {active_tab: next}") +
          entry("id: unused, trigger: {exact: unused}, shortcut: Ctrl+Shift+0, action: maximize, "
                "enabled: false") +
          entry("id: folder_2, trigger: {exact: Up}, when: {app: explorer.exe}, "
                "steps: [snap_left, parent_folder, minimize], enabled: true"),
      "palette: Ctrl+Alt+Space\nretention_days: 0\ncapture_fps: 60\n"
      "exclude: {apps: [' Secret.EXE '], titles: [Private]}\n"));
  // 0x20 is the key code of Space. The palette replaces the default Ctrl+Space and does not add to
  // it.
  EXPECT_EQ(compiled.palette, (KeyCombo{CTRL | ALT, 0x20}));
  // Zero is a valid setting and has to survive as 0; treating it as unset would give the default
  // of 7.
  EXPECT_EQ(compiled.retention_days, 0);
  EXPECT_EQ(compiled.capture_fps, 60u);
  // Fatal, because the next lines go through the pointer.
  ASSERT_NE(compiled.exclusions, nullptr);
  // The program name is trimmed and lowercased: ' Secret.EXE ' becomes secret.exe. Titles are
  // lowercased too.
  EXPECT_EQ(compiled.exclusions->apps, std::vector<std::string>{"secret.exe"});
  EXPECT_EQ(compiled.exclusions->titles, std::vector<std::string>{"private"});

  // The disabled rule is dropped, so the third entry is index 1.
  ASSERT_EQ(compiled.rules.size(), 2u);
  const CompiledRule& tab = compiled.rules[0];
  EXPECT_EQ(tab.id, "edge.tab");
  EXPECT_EQ(tab.label, "next tab");
  // The label comes first and the aliases follow in their written order, folded like it. The alias
  // next tab equals the label after folding and is kept as a second entry, so code that walks the
  // phrases has to accept duplicates.
  EXPECT_EQ(tab.phrases, (std::vector<std::string>{"next tab", "tab right", "next tab"}));
  // Sequence words are folded one by one, so ' Go' is a single word once trimmed. A space inside a
  // word would be refused.
  EXPECT_EQ(tab.sequence, (std::vector<std::string>{"go", "tab"}));
  // The chord Ctrl+Tab is turned into the named action it stands for in Edge. This is also why the
  // expectation of the next tab is accepted: it agrees with the action.
  EXPECT_EQ(tab.steps, std::vector{Action::next_tab});
  // The program name in the rule was in capitals, so the match ignores case, while the window word
  // has to be lowercase.
  EXPECT_EQ(tab.app, AppKind::Edge);
  // 0x30 is the key code of the digit 0, the same as its ASCII code. The text names Shift before
  // Ctrl and has spaces around the plus signs, and neither changes the result.
  EXPECT_EQ(tab.shortcut, (KeyCombo{CTRL | SHIFT, 0x30}));
  ASSERT_NE(tab.pattern, nullptr);
  EXPECT_TRUE(pattern_matches(tab, "tab 12"));
  // The pattern must cover the whole command, so text after a good match makes it fail.
  EXPECT_FALSE(pattern_matches(tab, "tab 12 x"));

  const CompiledRule& folder = compiled.rules[1];
  EXPECT_EQ(folder.id, "folder_2");
  EXPECT_EQ(folder.label, "up");
  // The order is kept, and minimize is accepted here because it is the last step. The folder
  // action is allowed because the rule names Explorer.
  EXPECT_EQ(folder.steps,
            (std::vector{Action::snap_left, Action::parent_folder, Action::minimize}));
  EXPECT_EQ(folder.app, AppKind::Explorer);
  // An absent pattern is a null pointer, while an absent sequence or shortcut is an empty
  // optional.
  EXPECT_EQ(folder.pattern, nullptr);
  EXPECT_FALSE(folder.sequence.has_value());
  EXPECT_FALSE(folder.shortcut.has_value());
}

// A rulebook with no settings gets Ctrl+Space for the palette, 7 days and 30 frames per second.
TEST(CompileRulebook, Defaults) {
  const Rulebook compiled = compile_or_fail(book(OK_RULE));
  EXPECT_EQ(compiled.palette, (KeyCombo{CTRL, 0x20}));
  EXPECT_EQ(compiled.retention_days, 7);
  EXPECT_EQ(compiled.capture_fps, 30u);
  ASSERT_NE(compiled.exclusions, nullptr);
  // Without an exclude setting the pointer still leads to an object, one with empty lists, so
  // absence is not shown by null.
  EXPECT_EQ(*compiled.exclusions, Exclusions{});
  ASSERT_EQ(compiled.rules.size(), 1u);
  // A rule without a when field has no app, which is allowed for window actions such as maximize.
  EXPECT_FALSE(compiled.rules[0].app.has_value());
  EXPECT_EQ(compiled.rules[0].steps, std::vector{Action::maximize});
}

// The counterpart of the refusal tables: values at the limit must compile, so a comparison that is
// off by one fails in one of the two places. It also shows what disabled rules do not count
// towards, namely the limit of 32 patterns and the uniqueness of shortcuts, even against the
// palette.
TEST(CompileRulebook, AcceptsEveryLimitExactly) {
  const std::string id48(48, 'z');
  const std::string aliases16 = repeated("x", 16, ", ");
  const std::string words16 = repeated("w", 16, ", ");
  // Nine restores and one minimize make ten steps. minimize has to stand last, or the rule would
  // be refused for its order and the count would go untested.
  const std::string ten = repeated("restore", 9, ", ") + ", minimize";
  // 170 characters as written, 160 once the runs of white space are folded.
  const std::string spaced = "   " + std::string(150, 'X') + " \t  " + std::string(9, 'Y') + "    ";
  // The parts are 3 + 150 + 4 + 9 + 4 = 170. Folding drops both ends and turns the middle run into
  // one space, so 150 + 1 + 9 = 160 remain. These two checks guard the case itself: a shorter text
  // would pass without testing that the limit applies after folding.
  ASSERT_EQ(spaced.size(), 170u);
  ASSERT_EQ(normalize_phrase(spaced).size(), 160u);
  const std::vector<std::pair<std::string, std::string>> accepted = {
      {"exactly 128 KiB", padded_to(131072)},
      {"256 rules", book(many(256, ""))},
      {"retention 365", book(OK_RULE, "retention_days: 365\n")},
      {"id of 48 bytes", book(entry("id: " + id48 + ", trigger: {exact: a}, action: maximize"))},
      {"16 aliases",
       book(entry("id: a, trigger: {exact: a, aliases: [" + aliases16 + "]}, action: maximize"))},
      {"160 characters",
       book(entry("id: a, trigger: {exact: " + std::string(160, 'a') + "}, action: maximize"))},
      {"160 two-byte characters",
       book(entry("id: a, trigger: {exact: " + repeated("\xC3\xA9", 160, "") +
                  "}, action: maximize"))},
      {"170 characters that normalize to 160",
       book(entry("id: a, trigger: {exact: \"" + spaced + "\"}, action: maximize"))},
      {"ten steps", book(entry("id: a, trigger: {exact: a}, steps: [" + ten + "]"))},
      {"pattern of 256 bytes", book(entry("id: a, trigger: {exact: a, regex: " +
                                          std::string(256, 'p') + "}, action: maximize"))},
      {"24 nested groups", book(entry("id: a, trigger: {exact: a, regex: '" + std::string(24, '(') +
                                      "a" + std::string(24, ')') + "'}, action: maximize"))},
      {"16 words",
       book(entry("id: a, trigger: {exact: a, sequence: [" + words16 + "]}, action: maximize"))},
      {"32 patterns and a disabled one",
       book(many(32, ", regex: 'p[0-9]'") + entry("id: unused, trigger: {exact: unused, regex: "
                                                  "'q'}, action: maximize, enabled: false"))},
      {"disabled rules share a shortcut",
       book(OK_RULE +
            entry("id: a, trigger: {exact: a}, shortcut: Ctrl+Space, action: maximize, enabled: "
                  "false") +
            entry("id: b, trigger: {exact: b}, shortcut: Ctrl+Space, action: maximize, enabled: "
                  "false"))},
      {"a disabled rule shares an enabled rule's shortcut",
       book(entry("id: a, trigger: {exact: a}, shortcut: Ctrl+Alt+K, action: maximize, enabled: "
                  "false") +
            entry("id: b, trigger: {exact: b}, shortcut: Ctrl+Alt+K, action: maximize"))},
  };
  // A failed row is reported with its name and the loop goes on. The error is read only when
  // compiling failed.
  for (const auto& [what, text] : accepted) {
    const auto compiled = compile_rulebook(text);
    EXPECT_TRUE(compiled.has_value()) << what << ": " << (compiled ? "" : compiled.error());
  }
  // Acceptance alone would not show that the rules were all kept, so the count is checked too.
  EXPECT_EQ(compile_or_fail(book(many(256, ""))).rules.size(), 256u);
}

// The fingerprint is the hash of the text as given, before any parsing. Two texts with the same
// rules but a different comment or line break therefore get different fingerprints, and an equal
// fingerprint is not a test for equal rules.
TEST(CompileRulebook, FingerprintIsOfTheExactText) {
  const std::string text = book(OK_RULE);
  EXPECT_EQ(compile_or_fail(text).fingerprint, text_hash(text));
  // Compiling twice gives the same value, so nothing specific to one call enters the hash.
  EXPECT_EQ(compile_or_fail(text).fingerprint, compile_or_fail(text).fingerprint);
  EXPECT_NE(compile_or_fail(text + "# a comment\n").fingerprint, compile_or_fail(text).fingerprint);
  // A single extra newline is enough, which rules out trimming before the hash is taken.
  EXPECT_NE(compile_or_fail(text + "\n").fingerprint, compile_or_fail(text).fingerprint);
}

// RE2 logs failed patterns to standard error by default, so this holds only while that logging is
// off. The two cases fail at different stages, one in parsing and one on the size of the compiled
// program, since both can log.
TEST(CompileRulebook, NeverWritesToStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(
      compile_rulebook(second("id: r, trigger: {exact: a, regex: '(a'}, action: maximize")));
  EXPECT_FALSE(
      compile_rulebook(second("id: r, trigger: {exact: a, regex: '\\pL{999}'}, action: maximize")));
  // This call also ends the capture. GoogleTest allows one standard error capture at a time, so it
  // has to be reached before another test starts one.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace pm
