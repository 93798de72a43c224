#include "audit/record_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "audit/example_record.h"

namespace pm {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// The members of the example line, values as JSON text.
Members example() {
  // The order matters as well as the values: the first test compares the joined text byte for byte
  // with what write_record_json produces, and RefusedLines reaches the rule by its index 3.
  return {{"unix_seconds", "5"},
          {"run", "4"},
          {"book", "3"},
          {"rule", "\"edge.next-tab\""},
          {"step", "1"},
          {"action", "\"next_tab\""},
          {"trigger", "\"palette\""},
          {"outcome", "\"verified\""},
          {"dispatch_us", "183"},
          {"elapsed_us", "412"}};
}

using test::example_record;

// Values go in as they are, so a string value must bring its own quotes and a test can place
// malformed JSON there. Keys are quoted but not escaped.
std::string object(const Members& members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    // The opening brace alone has size 1, so the first member gets no comma and each later one
    // does.
    if (out.size() > 1) out += ',';
    out += '"' + key + "\":" + value;
  }
  return out + "}";
}

// The key must be one of the example's; with a misspelt key nothing is replaced and the case would
// run on the unchanged line. The value is moved out on the match, which is fine because the
// example has each key once.
Members with(std::string_view key, std::string value) {
  Members m = example();
  for (auto& member : m)
    if (member.first == key) member.second = std::move(value);
  return m;
}

// As with replacing, an unknown key removes nothing and yields the full example.
Members without(std::string_view key) {
  Members m = example();
  std::erase_if(m, [&](const auto& member) { return member.first == key; });
  return m;
}

TEST(ReadRecordJson, TheWrittenLineReadsBack) {
  std::string line;
  write_record_json(example_record(), line);
  EXPECT_EQ(line, object(example()));
  const auto read = read_record_json(line);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(*read, example_record());
}

TEST(ReadRecordJson, AcceptedForms) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(Record&)> expect;  // changes from the example record
  };
  // Starts with elapsed_us and ends with unix_seconds, so a reader that relied on the written
  // order would fail here.
  Members reversed = example();
  std::reverse(reversed.begin(), reversed.end());
  const Case cases[] = {
      {"keys in any order", object(reversed), [](Record&) {}},
      {"blanks everywhere JSON has them",
       " \t{ \"unix_seconds\" :5 ,\r\n\"run\":4,\"book\":3,\"rule\":\"edge.next-tab\",\"step\":1,"
       "\"action\":\"next_tab\",\"trigger\":\"palette\",\"outcome\":\"verified\","
       "\"dispatch_us\":183,\"elapsed_us\":412 } \r\n ",
       [](Record&) {}},
      {"without dispatch_us", object(without("dispatch_us")),
       [](Record& r) { r.dispatch_us.reset(); }},
      {"dispatch_us null", object(with("dispatch_us", "null")),
       [](Record& r) { r.dispatch_us.reset(); }},
      {"outcome as an object", object(with("outcome", R"({"blocked":null})")),
       [](Record& r) { r.outcome = Outcome::blocked; }},
      {"outcome object with blanks", object(with("outcome", R"( { "cancelled" : null } )")),
       [](Record& r) { r.outcome = Outcome::cancelled; }},
      {"trigger by name", object(with("trigger", R"("shortcut")")),
       [](Record& r) { r.trigger = TriggerKind::Shortcut; }},
      {"trigger as an object", object(with("trigger", R"({"shortcut":null})")),
       [](Record& r) { r.trigger = TriggerKind::Shortcut; }},
      {"action as an object", object(with("action", R"({"go_back":null})")),
       [](Record& r) { r.action = Action::go_back; }},
      {"largest integers", object(with("book", "18446744073709551615")),
       [](Record& r) { r.book = 18446744073709551615u; }},
      {"zero", object(with("step", "0")), [](Record& r) { r.step = 0; }},
      {"escapes in the rule are decoded", object(with("rule", R"("a\u00e9\n\"\/\ud83d\ude00")")),
       [](Record& r) { r.rule = "a\xC3\xA9\n\"/\xF0\x9F\x98\x80"; }},
      {"array of the ten values",
       R"([5,4,3,"edge.next-tab",1,"next_tab","palette","verified",183,412])", [](Record&) {}},
      {"array with null dispatch",
       R"([5,4,3,"edge.next-tab",1,"next_tab","palette","verified",null,412])",
       [](Record& r) { r.dispatch_us.reset(); }},
  };
  for (const Case& c : cases) {
    const auto read = read_record_json(c.text);
    ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().text();
    // Built afresh for each case, so one case's change cannot leak into the next; an empty lambda
    // means the line must read as the plain example.
    Record expected = example_record();
    c.expect(expected);
    EXPECT_EQ(*read, expected) << c.name;
  }
}

TEST(ReadRecordJson, RefusedLines) {
  // Complete apart from the added member, so a missing key cannot be the cause of the refusal.
  Members extra = example();
  extra.emplace_back("note", "0");
  Members duplicate = example();
  duplicate.emplace_back("step", "2");
  Members cased = example();
  cased[3].first = "Rule";
  const std::string good = object(example());
  // Several entries sit right beside an accepted form: 18446744073709551616 is one more than the
  // largest 64-bit value, and -0 is refused although 0 is accepted. In the reordered array the
  // swapped 4 and 5 are both valid integers; what cannot fit is "next_tab" in the fifth place,
  // where the step number belongs.
  const std::pair<const char*, std::string> cases[] = {
      {"an eleventh member", object(extra)},
      {"a key in another case", object(cased)},
      {"a duplicate key", object(duplicate)},
      {"without elapsed_us", object(without("elapsed_us"))},
      {"without rule", object(without("rule"))},
      {"without unix_seconds", object(without("unix_seconds"))},
      {"outcome in another case", object(with("outcome", R"("Blocked")"))},
      {"outcome as its code", object(with("outcome", "2"))},
      {"outcome null", object(with("outcome", "null"))},
      {"outcome object with a value", object(with("outcome", R"({"blocked":1})"))},
      {"outcome object with two keys",
       object(with("outcome", R"({"blocked":null,"failed":null})"))},
      {"empty outcome object", object(with("outcome", "{}"))},
      {"trigger in another case", object(with("trigger", R"("Shortcut")"))},
      {"unknown action", object(with("action", R"("adress_bar")"))},
      {"a fraction", object(with("unix_seconds", "5.0"))},
      {"an exponent", object(with("run", "1e3"))},
      {"a negative value", object(with("step", "-1"))},
      {"negative zero", object(with("step", "-0"))},
      {"beyond 64 bits", object(with("book", "18446744073709551616"))},
      {"a leading zero", object(with("elapsed_us", "012"))},
      {"a number as a string", object(with("elapsed_us", R"("412")"))},
      {"dispatch_us as a string", object(with("dispatch_us", R"("183")"))},
      {"a rule that is a number", object(with("rule", "42"))},
      {"a rule that is null", object(with("rule", "null"))},
      {"a lone surrogate in the rule", object(with("rule", R"("\ud800")"))},
      {"a raw control character in the rule", object(with("rule", "\"a\tb\""))},
      {"text after the value", good + " x"},
      {"a second value", good + good},
      {"a comma after the value", good + ","},
      {"a trailing comma inside", good.substr(0, good.size() - 1) + ",}"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte-order mark", "\xEF\xBB\xBF" + good},
      {"a form feed before", "\f" + good},
      {"nine values", R"([5,4,3,"edge.next-tab",1,"next_tab","palette","verified",183])"},
      {"eleven values", R"([5,4,3,"edge.next-tab",1,"next_tab","palette","verified",183,412,0])"},
      {"array in another order",
       R"([4,5,3,"edge.next-tab","next_tab",1,"palette","verified",183,412])"},
      {"empty", ""},
      {"blanks only", " \t "},
      {"null", "null"},
      {"a string", R"("edge.next-tab")"},
      {"nested too deep", std::string(200, '[')},
  };
  for (const auto& [name, text] : cases) {
    const auto read = read_record_json(text);
    // Only the refusal is checked, not its reason, and a failing case does not stop the ones after
    // it.
    EXPECT_FALSE(read.has_value()) << name;
  }
}

// Numbers where an unsigned 64-bit member belongs read as the rulebook reads its integers: a
// fraction or an exponent is a value of the wrong type, a negative integer a wrong value.
TEST(ReadRecordJson, NumbersWhereAnIntegerBelongs) {
  // Columns count from 1 and point at the last character of the offending value. The text before
  // the first value takes 16 columns, so 5.5 fills 17 to 19 and the message says 19, while -5 ends
  // at 18. A float is shown from its value, not its spelling, which is why 5e0 appears as 5.0.
  const std::pair<Members, std::string_view> cases[] = {
      {with("unix_seconds", "5.5"),
       "invalid type: floating point `5.5`, expected u64 at line 1 column 19"},
      {with("unix_seconds", "5e0"),
       "invalid type: floating point `5.0`, expected u64 at line 1 column 19"},
      {with("unix_seconds", "-5"), "invalid value: integer `-5`, expected u64 at line 1 column 18"},
      {with("unix_seconds", "18446744073709551616"),
       "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 36"},
      {with("unix_seconds", "\"5\""),
       "invalid type: string \"5\", expected u64 at line 1 column 19"},
      {with("dispatch_us", "18.3"),
       "invalid type: floating point `18.3`, expected u64 at line 1 column 146"},
  };
  for (const auto& [members, message] : cases) {
    const auto read = read_record_json(object(members));
    ASSERT_FALSE(read.has_value()) << object(members);
    EXPECT_EQ(read.error().text(), message) << object(members);
  }
}

// The reader of written lines against the general one on one text: a record from the first is
// the general reader's record, and read_record_json answers as the general reader does.
void expect_same_reading(const std::string& text) {
  const auto general = read_record_json_general(text);
  if (const auto written = read_written_record_json(text)) {
    ASSERT_TRUE(general.has_value()) << "only the written-line reader takes: " << text;
    EXPECT_EQ(*written, *general) << text;
  }
  const auto combined = read_record_json(text);
  ASSERT_EQ(combined.has_value(), general.has_value()) << text;
  if (combined) {
    EXPECT_EQ(*combined, *general) << text;
  }
}

// Written lines at the edges of every member, which the written-line reader must take itself.
std::vector<Record> edge_records() {
  std::vector<Record> records;
  Record top = example_record();
  top.unix_seconds = top.run = top.book = top.step = top.elapsed_us = UINT64_MAX;
  top.dispatch_us = UINT64_MAX;
  records.push_back(top);
  Record zero = example_record();
  zero.unix_seconds = zero.run = zero.book = zero.step = zero.elapsed_us = 0;
  zero.dispatch_us = 0;
  records.push_back(zero);
  Record none = example_record();
  none.dispatch_us.reset();
  none.rule = "";
  records.push_back(none);
  Record printable = example_record();
  printable.rule = " !#$%&'()*+,-./:;<=>?@[]^_`{|}~\x7F";
  records.push_back(printable);
  for (std::size_t a = 0; a < ACTION_COUNT; ++a) {
    Record r = example_record();
    r.action = static_cast<Action>(a);
    r.outcome = static_cast<Outcome>(a % OUTCOME_NAMES.size());
    r.trigger = static_cast<TriggerKind>(a % TRIGGER_KIND_NAMES.size());
    r.book = std::uint64_t{1} << (a * 3);
    records.push_back(r);
  }
  return records;
}

TEST(ReadRecordJson, WrittenLinesTakeTheShortRoad) {
  for (const Record& record : edge_records()) {
    std::string line;
    write_record_json(record, line);
    const auto written = read_written_record_json(line);
    ASSERT_TRUE(written.has_value()) << line;
    EXPECT_EQ(*written, record) << line;
    expect_same_reading(line);
  }
}

// Lines one byte away from a written line in every position: a byte left out, a blank put in,
// a byte replaced by one that changes the syntax or the value. Each must read, or fail, as the
// general reader has it.
TEST(ReadRecordJson, NearlyWrittenLinesReadAsTheGeneralReaderHasThem) {
  const std::string replacements = std::string("0 9\"\\.e-x},:n\t\x7F\x1F") + "\xC3\xA9";
  std::size_t taken = 0;
  std::size_t left = 0;
  for (const Record& record : {edge_records()[0], edge_records()[2], example_record()}) {
    std::string line;
    write_record_json(record, line);
    for (std::size_t i = 0; i <= line.size(); ++i) {
      std::vector<std::string> variants;
      if (i < line.size()) variants.push_back(line.substr(0, i) + line.substr(i + 1));
      variants.push_back(line.substr(0, i) + ' ' + line.substr(i));
      if (i < line.size()) {
        for (const char c : replacements) {
          std::string v = line;
          v[i] = c;
          variants.push_back(std::move(v));
        }
        std::string escaped = line;  // the same byte, escaped, inside the rule or a name
        escaped.replace(i, 1,
                        "\\u00" + std::string(1, "0123456789abcdef"[line[i] >> 4 & 0xF]) +
                            "0123456789abcdef"[line[i] & 0xF]);
        variants.push_back(std::move(escaped));
      }
      for (const std::string& v : variants) {
        expect_same_reading(v);
        (read_written_record_json(v) ? taken : left) += 1;
      }
    }
  }
  // Both roads were taken: digits replaced by digits stay on the short one.
  EXPECT_GT(taken, 0u);
  EXPECT_GT(left, 0u);
}

TEST(ReadRecordJson, OtherFormsAreLeftToTheGeneralReader) {
  const std::string good = object(example());
  const std::pair<const char*, std::string> cases[] = {
      {"an escape in the rule", object(with("rule", R"("edge\u002enext-tab")"))},
      {"a rule beyond ASCII", object(with("rule", "\"r\xC3\xA9gle\""))},
      {"a blank after the value", good + " "},
      {"a carriage return after the value", good + "\r"},
      {"a blank before the value", " " + good},
      {"dispatch_us left out", object(without("dispatch_us"))},
      {"an outcome object", object(with("outcome", R"({"blocked":null})"))},
      {"beyond 64 bits", object(with("book", "18446744073709551616"))},
      {"a leading zero", object(with("elapsed_us", "012"))},
      {"a fraction", object(with("unix_seconds", "5.0"))},
      {"the array form", R"([5,4,3,"edge.next-tab",1,"next_tab","palette","verified",183,412])"},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_FALSE(read_written_record_json(text).has_value()) << name;
    expect_same_reading(text);
  }
}

TEST(ReadNamedJson, OutcomeAndTriggerAtTheReaderPosition) {
  // Blanks alone separate the three values, so each call must consume exactly one value, the
  // object form including its closing brace, and leave the rest for the next call.
  JsonReader outcomes(R"( "unverified" {"failed":null} "nope")");
  EXPECT_EQ(read_outcome_json(outcomes), Outcome::unverified);
  EXPECT_EQ(read_outcome_json(outcomes), Outcome::failed);
  const auto unknown = read_outcome_json(outcomes);
  ASSERT_FALSE(unknown.has_value());
  // Compares the message member, which carries no line and column here, unlike the text() strings
  // checked above.
  EXPECT_EQ(unknown.error().message,
            "unknown variant `nope`, expected one of `verified`, `unverified`, `blocked`, "
            "`cancelled`, `failed`");

  JsonReader triggers(R"({"palette":null},"shortcut")");
  EXPECT_EQ(read_trigger_kind_json(triggers), TriggerKind::Palette);
  // The trigger reader stops before the comma, so the caller has to take it before reading the
  // next value.
  ASSERT_EQ(triggers.next(), ',');
  EXPECT_EQ(read_trigger_kind_json(triggers), TriggerKind::Shortcut);
  // Shows that the second call consumed its whole string and nothing is left over.
  EXPECT_EQ(triggers.skip_whitespace(), JsonReader::END);
}

}  // namespace
}  // namespace pm
