#include "yaml/events.h"

#include <gtest/gtest.h>
#include <yaml.h>

#include <string>
#include <string_view>
#include <vector>

namespace pm {
namespace {

std::string kinds(const YamlDocument& doc) {
  std::string out;
  for (const YamlEvent& e : doc.events()) {
    switch (e.kind) {
      case YamlEventKind::Scalar:
        out += "=" + std::string(doc.value(e));
        break;
      case YamlEventKind::Alias:
        out += "*" + std::to_string(e.link);
        break;
      case YamlEventKind::SequenceStart:
        out += "[";
        break;
      case YamlEventKind::SequenceEnd:
        out += "]";
        break;
      case YamlEventKind::MappingStart:
        out += "{";
        break;
      case YamlEventKind::MappingEnd:
        out += "}";
        break;
      case YamlEventKind::Void:
        out += "void";
        break;
    }
    out += ' ';
  }
  return out;
}

TEST(YamlEvents, AliasesPointAtTheirAnchor) {
  const YamlDocument doc = load_yaml_document("a: &x [1, &y 2]\nb: *x\nc: *y\nd: &x 3\ne: *x\n");
  EXPECT_EQ(kinds(doc), "{ =a [ =1 =2 ] =b *2 =c *4 =d =3 =e *11 } ");
  EXPECT_FALSE(doc.error().has_value());
  EXPECT_FALSE(doc.more_documents());
  EXPECT_EQ(doc.span(2), 4u);  // the sequence and its three events
  EXPECT_EQ(doc.span_bytes(2), 2u);
  EXPECT_EQ(doc.events()[2].link, 5u);  // its end
}

TEST(YamlEvents, MarksStylesAndTags) {
  const YamlDocument doc = load_yaml_document("\xEF\xBB\xBFk: !t 'v'\n\xC3\xA9: !!str \"w\"\n");
  const auto events = doc.events();
  ASSERT_EQ(events.size(), 6u);
  // The byte-order mark is not counted; columns count characters.
  EXPECT_EQ(events[1].mark, (YamlMark{0, 0, 0}));
  EXPECT_EQ(events[2].mark, (YamlMark{3, 0, 3}));
  EXPECT_EQ(doc.tag(events[2]), "!t");
  EXPECT_EQ(events[2].style, YamlScalarStyle::SingleQuoted);
  EXPECT_EQ(events[4].mark, (YamlMark{13, 1, 3}));
  EXPECT_EQ(doc.tag(events[4]), "tag:yaml.org,2002:str");
  EXPECT_EQ(doc.tag(events[1]), "");
}

// The scalar values as libyaml itself gives them, in event order.
std::vector<std::string> libyaml_scalars(std::string_view text) {
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  std::vector<std::string> values;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) break;
    if (event.type == YAML_SCALAR_EVENT)
      values.emplace_back(reinterpret_cast<const char*>(event.data.scalar.value),
                          event.data.scalar.length);
    const bool end = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    if (end) break;
  }
  yaml_parser_delete(&parser);
  return values;
}

// Scalars are read from the text where they stand as written, and kept apart otherwise: every
// value is libyaml's, whichever way it was kept.
TEST(YamlEvents, ScalarValuesAreLibyamlsWhereverTheyAreKept) {
  const std::string_view texts[] = {
      "a: b\nlist: [x, 'y z', \"w\"]\n",
      "plain with  inner   blanks: and: colons\n",
      "k: value   # a comment\nk2: \tv\t\n",
      "multi: first\n  second\n  third\n",
      "quoted: 'it''s'\nd: \"a\\\"b\"\ne: \"tab\\there\"\n",
      "nel: \"\\N\"\nnbsp: \"\\_\"\nls: \"\\L\"\nhex: \"\\x41\"\n",
      "folded quoted: 'one\n  two'\ndq: \"three\n  four\"\n",
      "lit: |\n  text\n  more\nfold: >\n  a\n  b\n",
      "anchored: &a value\ntagged: !t value\nstr: !!str 5\nalias: *a\n",
      "crlf: one\r\ntwo: 'x'\r\n",
      "empty:\nq: ''\ndq: \"\"\n",
      "- {id: r, trigger: {exact: '  Exact  Phrase ', aliases: [a b, 'c d']}}\n",
      "[a, [b, [c]], {d: e}]",
      // Folded over a line break into a value of the same length as the text it spans.
      "['a\nb', c\nd, \"e\nf\"]",
      "caf\xC3\xA9: \"na\xC3\xAFve\"\nnext: plain\n",
  };
  bool any_in_text = false;
  for (const std::string_view text : texts) {
    const YamlDocument doc = load_yaml_document(text);
    std::vector<std::string> values;
    for (const YamlEvent& e : doc.events()) {
      if (e.kind != YamlEventKind::Scalar) continue;
      values.emplace_back(doc.value(e));
      any_in_text |= e.value_in_text;
    }
    EXPECT_EQ(values, libyaml_scalars(text)) << text;
  }
  EXPECT_TRUE(any_in_text);
}

TEST(YamlEvents, Documents) {
  EXPECT_EQ(kinds(load_yaml_document("")), "void ");
  EXPECT_EQ(kinds(load_yaml_document("# c\n")), "void ");
  EXPECT_EQ(kinds(load_yaml_document("---\n")), "= ");
  EXPECT_FALSE(load_yaml_document("a\n...\n").more_documents());
  EXPECT_TRUE(load_yaml_document("a\n---\nb\n").more_documents());
  EXPECT_TRUE(load_yaml_document("a\n...\n]").more_documents());
}

TEST(YamlEvents, FailuresStopTheEvents) {
  const YamlDocument unknown = load_yaml_document("[a, *b, c]");
  EXPECT_EQ(kinds(unknown), "[ =a ");
  EXPECT_EQ(unknown.error(), "unknown anchor at line 1 column 5");

  const YamlDocument syntax = load_yaml_document("[a, b");
  EXPECT_EQ(syntax.error(),
            "did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at "
            "line 1 column 1");
}

// A refused character does not hide the events before it: the parser gives everything it can
// make of the text before it, and the refusal follows with the position it would have had.
TEST(YamlEvents, RefusedCharacterComesAfterTheEventsBeforeIt) {
  std::string text = "a: [x, y]\nb: ";
  text += std::string(20000, 'z');  // beyond the parser's first read
  text += "\nc: 1 \x01\n";
  const YamlDocument doc = load_yaml_document(text);
  EXPECT_EQ(doc.error(), "control characters are not allowed at line 3 column 6");
  ASSERT_GE(doc.events().size(), 7u);
  EXPECT_EQ(doc.value(doc.events()[7]), std::string(20000, 'z'));

  const YamlDocument at_start = load_yaml_document("\x80");
  EXPECT_EQ(kinds(at_start), "");
  EXPECT_EQ(at_start.error(), "invalid leading UTF-8 octet at line 1 column 1");

  // The position counts the characters of the line, CR LF as one break and NEL as another.
  const YamlDocument lines = load_yaml_document("a\r\nb\xC2\x85\xC3\xA9\xE2\x80\xA8# \xEF\xBF\xBE");
  EXPECT_EQ(lines.error(), "control characters are not allowed at line 4 column 3");
}

std::string repeat(std::string_view unit, std::size_t length) {
  std::string out;
  while (out.size() < length) out += unit;
  out.resize(length);
  return out;
}

// The events stop at the collection that would nest deeper than the limit, whatever follows it.
TEST(YamlEvents, NestingStopsAtTheLimit) {
  for (const std::string_view unit : {"[", "{", "[{", "[ { ", "[a, "}) {
    const YamlDocument doc = load_yaml_document(repeat(unit, 131000));
    const auto events = doc.events();
    std::size_t starts = 0;
    for (const YamlEvent& e : events)
      starts += e.kind == YamlEventKind::SequenceStart || e.kind == YamlEventKind::MappingStart;
    EXPECT_EQ(starts, YAML_MAX_NESTING) << unit;
    ASSERT_TRUE(doc.error().has_value()) << unit;
    EXPECT_TRUE(doc.error()->starts_with("recursion limit exceeded at line 1 column ")) << unit;
  }
  EXPECT_EQ(load_yaml_document(repeat("[", 131000)).error(),
            "recursion limit exceeded at line 1 column 129");
  EXPECT_EQ(load_yaml_document(repeat("[\n", 131000)).error(),
            "recursion limit exceeded at line 129 column 1");

  const YamlDocument deepest = load_yaml_document(repeat("[", 128) + repeat("]", 128));
  EXPECT_FALSE(deepest.error().has_value());
  EXPECT_EQ(deepest.events().size(), 256u);
}

}  // namespace
}  // namespace pm
