/*
 * Feeds the same content to the YAML and the JSON reader and holds both to one expected result.
 * One test puts an unknown key into each record in turn and compares the list of accepted keys in
 * the error text. The other reads a text that sets every key and compares the result with a
 * Document built by hand. The tests share no state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/document.h"

namespace pm {
namespace {

using ::testing::HasSubstr;

// Both readers name a record's keys in the order of its table, which is also the order of the
// JSON array form: a row moved in a table shows here in both formats.
struct KeyOrder {
  std::string_view record;
  std::string yaml;
  std::string json;
  // Pasted as it stands after "expected ", so it carries the backquotes and the joining words: a
  // lone name, two joined by "or", or "one of" and a list.
  std::string_view keys;
};

TEST(DocumentShapes, KeysInTableOrderInBothFormats) {
  // Apart from `z`, each input uses known keys only, so the list in the error belongs to the
  // record that holds `z`.
  const KeyOrder cases[] = {
      {"Document", "z: 1\n", R"({"z":1})",
       "one of `version`, `palette`, `retention_days`, `capture_fps`, `exclude`, `rules`"},
      {"Definition", "version: 1\nrules: [{z: 1}]\n", R"({"version":1,"rules":[{"z":1}]})",
       "one of `id`, `trigger`, `when`, `shortcut`, `action`, `steps`, `expect`, `enabled`"},
      {"Trigger", "version: 1\nrules: [{id: a, trigger: {z: 1}}]\n",
       R"({"version":1,"rules":[{"id":"a","trigger":{"z":1}}]})",
       "one of `exact`, `aliases`, `regex`, `sequence`"},
      {"Scope", "version: 1\nrules: [{id: a, trigger: {exact: go}, when: {z: 1}}]\n",
       R"({"version":1,"rules":[{"id":"a","trigger":{"exact":"go"},"when":{"z":1}}]})",
       "`app` or `window`"},
      {"Expectation", "version: 1\nrules: [{id: a, trigger: {exact: go}, expect: {z: 1}}]\n",
       R"({"version":1,"rules":[{"id":"a","trigger":{"exact":"go"},"expect":{"z":1}}]})",
       "`active_tab`"},
      {"Exclusions", "version: 1\nexclude: {z: 1}\n", R"({"version":1,"exclude":{"z":1}})",
       "`apps` or `titles`"},
  };
  for (const KeyOrder& c : cases) {
    const std::string expected = "unknown field `z`, expected " + std::string(c.keys);
    const auto yaml = read_document_yaml(c.yaml);
    // The error may be read only when there is no value, hence ASSERT: it leaves the test at once,
    // skipping the cases that remain.
    ASSERT_FALSE(yaml.has_value()) << c.record;
    EXPECT_THAT(yaml.error(), HasSubstr(expected)) << c.record;
    const auto json = read_document_json(c.json);
    ASSERT_FALSE(json.has_value()) << c.record;
    EXPECT_THAT(json.error(), HasSubstr(expected)) << c.record;
  }
}

// Every key of every record fills the member of its own name, in both formats alike.
TEST(DocumentShapes, EveryKeyFillsItsMemberInBothFormats) {
  // The three numbers differ, as do the strings, so a value that lands in a neighbouring member of
  // the same type breaks the comparison.
  const std::string yaml =
      "version: 2\npalette: P\nretention_days: 3\ncapture_fps: 4\n"
      "exclude: {apps: [A], titles: [T]}\n"
      "rules:\n"
      "  - id: i\n"
      "    trigger: {exact: e, aliases: [a], regex: r, sequence: [s]}\n"
      "    when: {app: x.exe, window: w}\n"
      "    shortcut: Ctrl+K\n"
      "    action: next_tab\n"
      "    steps: [maximize]\n"
      "    expect: {active_tab: t}\n"
      "    enabled: true\n";
  const std::string json =
      R"({"version":2,"palette":"P","retention_days":3,"capture_fps":4,)"
      R"("exclude":{"apps":["A"],"titles":["T"]},"rules":[{"id":"i",)"
      R"("trigger":{"exact":"e","aliases":["a"],"regex":"r","sequence":["s"]},)"
      R"("when":{"app":"x.exe","window":"w"},"shortcut":"Ctrl+K","action":"next_tab",)"
      R"("steps":["maximize"],"expect":{"active_tab":"t"},"enabled":true}]})";
  Document expected;
  expected.version = 2;
  expected.palette = "P";
  expected.retention_days = 3;
  expected.capture_fps = 4;
  expected.exclude.apps = {"A"};
  expected.exclude.titles = {"T"};
  // The reference holds only while no further rule is added, since growing the vector may move its
  // elements.
  Definition& rule = expected.rules.emplace_back();
  rule.id = "i";
  rule.trigger.exact = "e";
  rule.trigger.aliases = {"a"};
  rule.trigger.regex = "r";
  rule.trigger.sequence = std::vector<std::string>{"s"};
  rule.when = Scope{.app = "x.exe", .window = "w"};
  rule.shortcut = "Ctrl+K";
  rule.action = Spec(Action::next_tab);
  rule.steps = std::vector<Action>{Action::maximize};
  rule.expect = Expectation{.active_tab = "t"};
  rule.enabled = true;
  // A failed read compares unequal to the Document, so it fails here too.
  EXPECT_EQ(read_document_yaml(yaml), expected);
  EXPECT_EQ(read_document_json(json), expected);
}

}  // namespace
}  // namespace pm
