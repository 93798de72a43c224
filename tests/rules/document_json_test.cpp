/*
 * Pins how a rules document in JSON is read: the exact text and position of each listed error, the
 * shapes that are accepted, and the reading and writing of a single action. The failure cases are
 * a table of input and message pairs, run by one parameterized body in three groups: JSON syntax,
 * typed records, and actions. Further tests cover the depth limit, one document mixing object and
 * array forms, and where the action reader stops. Messages are compared whole, columns included,
 * so a change to the spacing of an input or to the moment a check runs shows up as a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"
#include "policy/action_json.h"
#include "rules/document.h"

namespace pm {
namespace {

// Both members own their characters. Inputs built by rule_with() are temporaries, and the
// parameters have to outlive them until the tests run, so a string_view here would dangle.
struct Failure {
  // Raw bytes, not necessarily valid UTF-8: one case carries a lone 0xFF inside a string to reach
  // the code point error.
  std::string text;
  // The whole error string, position suffix included; a match on the wording alone would not pass.
  std::string message;
};

// Shared by the Syntax, Records and Actions instantiations below, so a new failure case needs a
// table entry and no new test body.
class JsonFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(JsonFailure, Message) {
  const auto doc = read_document_json(GetParam().text);
  // A document that is accepted by mistake ends the test here, so error() on the next line is read
  // when there is an error to read. The input is printed because the parameter's index alone would
  // not identify the case.
  ASSERT_FALSE(doc.has_value()) << GetParam().text;
  EXPECT_EQ(doc.error(), GetParam().message) << GetParam().text;
}

// One fixture per syntax message. Some failures are reported at the byte where the reader stands
// (the last one consumed), others at the byte it looked at next: the columns pin which.
INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonFailure,
    ::testing::Values(
        Failure{R"({"version": 1, "rules": [)", "EOF while parsing a list at line 1 column 25"},
        Failure{R"({"version": 1)", "EOF while parsing an object at line 1 column 13"},
        Failure{R"({"ver)", "EOF while parsing a string at line 1 column 5"},
        Failure{R"({"version":)", "EOF while parsing a value at line 1 column 11"},
        Failure{"{\"version\": 1,\n", "EOF while parsing a value at line 2 column 0"},
        Failure{R"({"version" 1})", "expected `:` at line 1 column 12"},
        Failure{R"({"exclude": {"apps": ["a" "b"]}})", "expected `,` or `]` at line 1 column 27"},
        Failure{R"({"version": 1 "rules": []})", "expected `,` or `}` at line 1 column 15"},
        Failure{R"({"palette": nul})", "expected ident at line 1 column 16"},
        Failure{R"({"version": })", "expected value at line 1 column 13"},
        Failure{R"({"palette": "\q"})", "invalid escape at line 1 column 15"},
        Failure{R"({"palette": "\u12G4"})", "invalid escape at line 1 column 19"},
        Failure{R"({"version": 01})", "invalid number at line 1 column 14"},
        Failure{R"({"version": -x})", "invalid number at line 1 column 14"},
        Failure{R"({"version": 1.})", "invalid number at line 1 column 15"},
        Failure{R"({"version": 1e400})", "number out of range at line 1 column 17"},
        Failure{"{\"palette\": \"\xFF\"}", "invalid unicode code point at line 1 column 15"},
        Failure{
            "{\"palette\": \"a\tb\"}",
            "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 15"},
        Failure{R"({1: 2})", "key must be a string at line 1 column 2"},
        Failure{R"({"palette": "\uDC00"})",
                "lone leading surrogate in hex escape at line 1 column 19"},
        Failure{R"({"palette": "\uD800\u0041"})",
                "lone leading surrogate in hex escape at line 1 column 25"},
        Failure{R"({"version": 1,})", "trailing comma at line 1 column 15"},
        Failure{R"({"exclude": {"apps": ["a",]}})", "trailing comma at line 1 column 27"},
        Failure{R"({"version": 1, "rules": []} x)", "trailing characters at line 1 column 29"},
        Failure{R"({"exclude": [[], [], []]})", "trailing characters at line 1 column 22"},
        Failure{R"({"palette": "\uD800x"})", "unexpected end of hex escape at line 1 column 20"},
        // A no-break space is not a JSON blank.
        Failure{"\xC2\xA0{}", "expected value at line 1 column 1"},
        Failure{"\f{}", "expected value at line 1 column 1"},
        Failure{"[]", "invalid type: sequence, expected struct Document at line 1 column 0"}));

// Here the JSON is well formed and its contents are wrong. Checks run while reading, so the first
// fault wins: a second `version` fails at column 24, the closing quote of the repeated key, before
// its value is read and before the absent `rules` is noticed. A missing field shows up at the
// closing brace, column 2 for {}. In the unknown `x` case the key's closing quote is column 5 and
// the error says 6, so the blank ahead of the colon has already been passed.
INSTANTIATE_TEST_SUITE_P(
    Records, JsonFailure,
    ::testing::Values(
        Failure{"{}", "missing field `version` at line 1 column 2"},
        Failure{R"({"version": 1})", "missing field `rules` at line 1 column 14"},
        Failure{R"({"version": 1.5})",
                "invalid type: floating point `1.5`, expected u16 at line 1 column 15"},
        Failure{R"({"version": 1e20})",
                "invalid type: floating point `1e20`, expected u16 at line 1 column 16"},
        Failure{R"({"version": 70000})",
                "invalid value: integer `70000`, expected u16 at line 1 column 17"},
        // An integer wider than 64 bits is still an integer, written with all its digits; only a
        // fraction or an exponent makes a float.
        Failure{R"({"version": 100000000000000000000})",
                "invalid value: integer `100000000000000000000`, expected u16 at line 1 column 33"},
        Failure{R"({"version": 1, "retention_days": -99999999999999999999})",
                "invalid value: integer `-99999999999999999999`, expected u16 at line 1 "
                "column 54"},
        Failure{R"({"version": 1, "capture_fps": 4294967296})",
                "invalid value: integer `4294967296`, expected u32 at line 1 column 40"},
        Failure{R"({"version": 1, "capture_fps": 18446744073709551616})",
                "invalid value: integer `18446744073709551616`, expected u32 at line 1 column 50"},
        Failure{R"({"version": 1, "capture_fps": 2.5})",
                "invalid type: floating point `2.5`, expected u32 at line 1 column 33"},
        Failure{R"({"version": 100000000000000000000.0})",
                "invalid type: floating point `1e20`, expected u16 at line 1 column 35"},
        Failure{R"({"version": -1})",
                "invalid value: integer `-1`, expected u16 at line 1 column 14"},
        Failure{R"({"version": "1"})",
                "invalid type: string \"1\", expected u16 at line 1 column 15"},
        Failure{R"({"version": null})", "invalid type: null, expected u16 at line 1 column 16"},
        Failure{R"({"version": 1, "version": 1})", "duplicate field `version` at line 1 column 24"},
        Failure{"{\n  \"version\": 1,\n  \"x\" : 2\n}",
                "unknown field `x`, expected one of `version`, `palette`, `retention_days`, "
                "`capture_fps`, `exclude`, `rules` at line 3 column 6"},
        Failure{R"({"version": 1, "rules": [{"id": 42}]})",
                "invalid type: integer `42`, expected a string at line 1 column 34"},
        Failure{R"({"version": 1, "rules": [{"id": 123456789012345678901234567890}]})",
                "invalid type: integer `123456789012345678901234567890`, expected a string at "
                "line 1 column 62"},
        Failure{R"({"version": 1, "rules": null})",
                "invalid type: null, expected a sequence at line 1 column 28"},
        Failure{R"({"version": 1, "exclude": null, "rules": []})",
                "invalid type: null, expected struct Exclusions at line 1 column 30"},
        Failure{R"({"version": 1, "rules": [["a", ["go back"]]]})",
                "invalid length 2, expected struct Trigger with 4 elements at line 1 column 42"},
        Failure{
            R"({"version": 1, "rules": [["a", ["go", [], null, null], null, null, null, null, null]]})",
            "invalid length 7, expected struct Definition with 8 elements at line 1 column 84"},
        Failure{R"({"version": 1, "rules": [["a", ["go", [], null, null, 5]]]})",
                "trailing characters at line 1 column 55"},
        Failure{
            R"({"version": 1, "rules": [{"id": "a", "trigger": {"exact": "go"}, "when": {"app": "x", "application": "y"}}]})",
            "unknown field `application`, expected `app` or `window` at line 1 column 99"},
        Failure{
            R"({"version": 1, "rules": [{"id": "a", "trigger": {"exact": "go"}, "expect": {}}]})",
            "missing field `active_tab` at line 1 column 77"},
        Failure{
            R"({"version": 1, "rules": [{"id": "a", "trigger": {"exact": "go"}, "enabled": "true"}]})",
            "invalid type: string \"true\", expected a boolean at line 1 column 82"}));

// Wraps one member, given without a leading comma, in an otherwise valid document. The fixed text
// before it is 65 bytes long, so the member starts at column 66, and a value after "action": or
// the first item after "steps": [ starts at column 76. Editing the prefix shifts the columns
// expected by the Actions cases and by NestingLimit.
std::string rule_with(std::string_view member) {
  return R"({"version": 1, "rules": [{"id": "a", "trigger": {"exact": "go"}, )" +
         std::string(member) + "}]}";
}

// The two members fail differently. A bad `action` gives one general message whatever went wrong
// inside it, placed just past the value: 5 sits at column 76 and the error says 77. A bad entry in
// `steps` keeps its specific message and stops where it went wrong: with two names in one object,
// the first null ends at column 93 and the comma after it is refused there.
INSTANTIATE_TEST_SUITE_P(
    Actions, JsonFailure,
    ::testing::Values(
        Failure{rule_with(R"("action": 5)"),
                "data did not match any variant of untagged enum Spec at line 1 column 77"},
        Failure{rule_with(R"("action": {"type": "hotkey", "keys": ["Ctrl", 9]})"),
                "data did not match any variant of untagged enum Spec at line 1 column 115"},
        Failure{rule_with(R"("action": {"next_tab": null, "restore": null})"),
                "data did not match any variant of untagged enum Spec at line 1 column 111"},
        Failure{
            rule_with(R"("steps": ["adress_bar"])"),
            "unknown variant `adress_bar`, expected one of `snap_left`, `snap_right`, `maximize`, "
            "`restore`, `minimize`, `next_tab`, `previous_tab`, `last_tab`, `address_bar`, "
            "`find_on_page`, `zoom_in`, `zoom_out`, `reset_zoom`, `page_top`, `page_bottom`, "
            "`parent_folder`, `go_back`, `go_forward`, `search_folder`, `edit_path` at line 1 "
            "column 87"},
        Failure{rule_with(R"("steps": [{"snap_left": null, "restore": null}])"),
                "expected value at line 1 column 93"},
        Failure{rule_with(R"("steps": [{"snap_left": 5}])"),
                "invalid type: integer `5`, expected unit at line 1 column 90"},
        Failure{rule_with(R"("steps": [{"snap_left": 99999999999999999999}])"),
                "invalid type: integer `99999999999999999999`, expected unit at line 1 "
                "column 109"},
        Failure{rule_with(R"("steps": [{}])"), "expected value at line 1 column 77"},
        Failure{rule_with(R"("steps": [null])"), "expected value at line 1 column 76"},
        Failure{rule_with(R"("steps": [[]])"), "expected value at line 1 column 76"},
        Failure{rule_with(R"("steps": [{5: null}])"), "key must be a string at line 1 column 77"},
        Failure{rule_with(R"("steps": [{"snap_left" null}])"),
                "expected `:` at line 1 column 89"}));

TEST(JsonDocument, NestingLimit) {
  // The document, rules and the rule take three levels; the reader fails when a value would take
  // the last of the 128, so 124 nested arrays in the action pass and 125 do not.
  const auto nested = [](int n) {
    return rule_with(R"("action": )" + std::string(static_cast<std::size_t>(n), '[') +
                     std::string(static_cast<std::size_t>(n), ']'));
  };
  // The first bracket is at column 76, so the 125th is at 200: the error comes on opening that
  // array, before any closing bracket is read. It also keeps its own message instead of turning
  // into the general one for a bad action.
  EXPECT_EQ(read_document_json(nested(125)).error(),
            "recursion limit exceeded at line 1 column 200");
  // Passing the depth check still leaves nested arrays that are no action. The opening brackets
  // fill columns 76 to 199 and the closing ones 200 to 323, so the error lands on the rule's
  // closing brace at 324.
  EXPECT_EQ(read_document_json(nested(124)).error(),
            "data did not match any variant of untagged enum Spec at line 1 column 324");
}

TEST(JsonDocument, OrdinaryShape) {
  // Rule a is written as an object and rule b as an array, where position decides the field: id,
  // trigger, when, shortcut, action, two nulls, then enabled. Rules c and d give an action as a
  // one-member object and a hotkey as an array. Blanks around the outer braces are accepted too.
  const std::string text = R"( {
    "version": 1, "palette": "Ctrl+Alt+K", "retention_days": 0, "capture_fps": 60,
    "exclude": [["a.exe"]],
    "rules": [
      {"id": "a", "trigger": {"exact": "go", "aliases": ["x", "\u00e9\ud83d\ude00"], "sequence": null},
       "when": {"app": "msedge.exe"}, "action": {"type": "hotkey", "keys": ["Ctrl", "Tab"]},
       "expect": ["next"], "enabled": true, "shortcut": null},
      ["b", ["go", [], "g.", ["a"]], ["explorer.exe", "folder"], "Ctrl+Alt+B", "next_tab", null, null, false],
      {"id": "c", "trigger": {"exact": "go"}, "action": {"next_tab": null}, "steps": ["snap_left", {"go_back": null}]},
      {"id": "d", "trigger": {"exact": "go"}, "action": ["hotkey", ["Ctrl", "9"]]}
    ]
  } )";
  const auto doc = read_document_json(text);
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(doc->palette, "Ctrl+Alt+K");
  EXPECT_EQ(doc->retention_days, 0);
  EXPECT_EQ(doc->capture_fps, 60u);
  // The array form of `exclude` holds one list here, and the second one is left empty.
  EXPECT_EQ(doc->exclude, (Exclusions{{"a.exe"}, {}}));
  ASSERT_EQ(doc->rules.size(), 4u);
  EXPECT_EQ(doc->rules[0].trigger.aliases,
            (std::vector<std::string>{"x", "\xC3\xA9\xF0\x9F\x98\x80"}));
  // An explicit null for an optional member reads as no value, not as an empty list.
  EXPECT_FALSE(doc->rules[0].trigger.sequence.has_value());
  EXPECT_EQ(doc->rules[0].action, Spec(Chord{"hotkey", {"Ctrl", "Tab"}}));
  EXPECT_EQ(doc->rules[0].expect, Expectation{"next"});
  EXPECT_EQ(doc->rules[0].enabled, true);

  const Definition& b = doc->rules[1];
  EXPECT_EQ(b.id, "b");
  EXPECT_EQ(b.trigger, (Trigger{"go", {}, "g.", std::vector<std::string>{"a"}}));
  EXPECT_EQ(b.when, (Scope{"explorer.exe", "folder"}));
  EXPECT_EQ(b.shortcut, "Ctrl+Alt+B");
  EXPECT_EQ(b.action, Spec(Action::next_tab));
  EXPECT_EQ(b.enabled, false);

  EXPECT_EQ(doc->rules[2].trigger.exact, "go");
  // {"next_tab": null} yields the same value as the bare string "next_tab" in rule b.
  EXPECT_EQ(doc->rules[2].action, Spec(Action::next_tab));
  EXPECT_EQ(doc->rules[2].steps, (std::vector<Action>{Action::snap_left, Action::go_back}));
  EXPECT_EQ(doc->rules[3].action, Spec(Chord{"hotkey", {"Ctrl", "9"}}));
}

// Differs from a trigger or a rule written as an array, where a short one is an "invalid length"
// error. Too many entries still fail: the Syntax case with three lists ends in "trailing
// characters".
TEST(JsonDocument, ExclusionsArrayMayLeaveOffBothLists) {
  const auto doc = read_document_json(R"({"version": 1, "exclude": [], "rules": []})");
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(doc->exclude, Exclusions{});
}

// The reader must stop right after the action so that a caller can carry on from there. "zoom_in"
// with its quotes is 9 bytes, so the comma stays unread; in the object form the closing brace is
// byte 23, and the blank and bracket behind it are left alone.
TEST(ActionJson, BothFormsAndWhereTheReaderStops) {
  struct Case {
    std::string_view text;
    Action action;
    std::size_t stop;
  };
  for (const Case c : {Case{R"("zoom_in",)", Action::zoom_in, 9},
                       Case{R"( { "edit_path" : null } ])", Action::edit_path, 23}}) {
    JsonReader reader(c.text);
    const auto a = read_action_json(reader);
    ASSERT_TRUE(a.has_value()) << a.error().text();
    EXPECT_EQ(*a, c.action);
    EXPECT_EQ(reader.offset(), c.stop) << c.text;
  }
  // Round trip over every action code, which also ties the order of ACTION_NAMES to the enum's
  // values.
  for (std::size_t code = 0; code < ACTION_COUNT; ++code) {
    // The leading x proves that the writer appends to the buffer instead of replacing its
    // contents; substr(1) skips it again before reading back.
    std::string out = "x";
    write_action_json(static_cast<Action>(code), out);
    EXPECT_EQ(out, "x\"" + std::string(ACTION_NAMES[code]) + "\"");
    JsonReader reader(std::string_view(out).substr(1));
    EXPECT_EQ(read_action_json(reader), static_cast<Action>(code));
  }
}

}  // namespace
}  // namespace pm
