#include "yaml/record_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shape tables that the reader is given in the program are the JSON reader's.
#include "json/record_shape.h"

namespace pm {
namespace {

struct Inner {
  std::string name;
  std::optional<bool> on;

  friend bool operator==(const Inner&, const Inner&) = default;
};

enum class InnerKey : std::uint8_t { name, on };

constexpr JsonShape INNER_SHAPE{"struct Inner",
                                JsonKey{InnerKey::name, "name", &Inner::name, JsonNeed::required},
                                JsonKey{InnerKey::on, "on", &Inner::on, JsonNeed::optional}};

// One key of each kind: required, optional (null is absence), filled (a list that reads as empty),
// an optional record and a list of records.
struct Point {
  std::uint16_t x = 0;
  std::optional<std::uint32_t> y;
  std::vector<std::string> tags;
  std::optional<Inner> inner;
  std::vector<Inner> items;

  friend bool operator==(const Point&, const Point&) = default;
};

enum class PointKey : std::uint8_t { x, y, tags, inner, items };

constexpr JsonShape POINT_SHAPE{
    "struct Point",
    JsonKey{PointKey::x, "x", &Point::x, JsonNeed::required},
    JsonKey{PointKey::y, "y", &Point::y, JsonNeed::optional},
    JsonKey{PointKey::tags, "tags", &Point::tags, JsonNeed::optional},
    JsonKey{PointKey::inner, "inner", &Point::inner, JsonNeed::optional},
    JsonKey{PointKey::items, "items", &Point::items, JsonNeed::optional}};

// A record that nests in itself, to spend the levels.
struct Node {
  std::vector<Node> kids;
};

enum class NodeKey : std::uint8_t { kids };

constexpr JsonShape NODE_SHAPE{"struct Node",
                               JsonKey{NodeKey::kids, "kids", &Node::kids, JsonNeed::optional}};

class TestReader : public YamlRecordReader<TestReader> {
 public:
  using YamlRecordReader::read;
  using YamlRecordReader::YamlRecordReader;

  [[nodiscard]] YamlResult<void> read(YamlPlace h, Point& point) {
    return read_record<POINT_SHAPE>(h, point);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Inner& inner) {
    return read_record<INNER_SHAPE>(h, inner);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Node& node) {
    return read_record<NODE_SHAPE>(h, node);
  }
};

template <class T>
std::expected<T, std::string> read_whole(std::string_view text) {
  const YamlDocument doc = load_yaml_document(text);
  TestReader reader(doc);
  T value{};
  if (auto r = reader.read_document(value); !r) return std::unexpected(r.error().text());
  return value;
}

struct Case {
  std::string_view text;
  std::expected<Point, std::string> expected;
};

void check(const Case& c) {
  const auto read = read_whole<Point>(c.text);
  EXPECT_EQ(read, c.expected) << c.text << (read ? "" : "read: " + read.error());
}

TEST(YamlRecordReader, Records) {
  const Case cases[] = {
      {"x: 1\n", Point{1, {}, {}, {}, {}}},
      {"{tags: [a, b], y: 5, x: 0x10}", Point{16, 5, {"a", "b"}, {}, {}}},
      // Empty and the null forms are absence, and an empty list; a null tag keeps that meaning.
      {"x: 3\ny: ~\ntags:\ninner: null\n", Point{3, {}, {}, {}, {}}},
      {"x: 3\ny: !!null\n", Point{3, {}, {}, {}, {}}},
      {"x: 3\ninner: {name: n}\nitems:\n  - name: a\n    on: false\n  - {name: b, on: ~}\n",
       Point{3, {}, {}, Inner{"n", {}}, {Inner{"a", false}, Inner{"b", {}}}}},
      // The root mapping stands at the start of the text, which gives no place.
      {"y: 1\n", std::unexpected("missing field `x`")},
      {"x: 1\nx: 2\n", std::unexpected("duplicate field `x`")},
      {"", std::unexpected("missing field `x`")},
      {"x: 1\nz: 2\n",
       std::unexpected("unknown field `z`, expected one of `x`, `y`, `tags`, `inner`, `items` at "
                       "line 2 column 1")},
      {"x: 1\n[a]: 1\n",
       std::unexpected("invalid type: sequence, expected field identifier at line 2 column 1")},
      {"- 1\n", std::unexpected("invalid type: sequence, expected struct Point")},
      // A quoted null form is text.
      {"x: 1\ny: '~'\n",
       std::unexpected("y: invalid type: string \"~\", expected u32 at line 2 column 4")},
      {"x: 70000\n",
       std::unexpected("x: invalid value: integer `70000`, expected u16 at line 1 column 4")},
      {"x: 1\ny: 4294967296\n",
       std::unexpected("y: invalid value: integer `4294967296`, expected u32 at line 2 column 4")},
      {"x: 1\ntags: {}\n",
       std::unexpected("tags: invalid type: map, expected a sequence at line 2 column 7")},
      {"x: 1\ntags: [a, [b]]\n",
       std::unexpected("tags[1]: invalid type: sequence, expected a string at line 2 column 11")},
      // Paths go through records and lists; a record's own failure takes the record's mark.
      {"x: 1\ninner: {name: n, on: yes}\n",
       std::unexpected(
           "inner.on: invalid type: string \"yes\", expected a boolean at line 2 column "
           "22")},
      {"x: 1\ninner: 5\n",
       std::unexpected(
           "inner: invalid type: integer `5`, expected struct Inner at line 2 column 8")},
      {"x: 1\ninner: ''\n",
       std::unexpected(
           "inner: invalid type: string \"\", expected struct Inner at line 2 column 8")},
      {"x: 1\nitems:\n  - name: a\n  - on: true\n",
       std::unexpected("items[1]: missing field `name` at line 4 column 5")},
      {"x: 1\nitems:\n  - name: a\n    name: b\n",
       std::unexpected("items[0]: duplicate field `name` at line 3 column 5")},
      {"x: 1\nitems: [~]\n",
       std::unexpected("items[0]: invalid type: unit value, expected struct Inner at line 2 column "
                       "9")},
      // The document is one value and nothing after it.
      {"x: 1\n---\nx: 2\n",
       std::unexpected("deserializing from YAML containing more than one document is not "
                       "supported")},
      // A parser failure is the answer once the events run out before it, and only then.
      {"x: 1\ntags: [a\n",
       std::unexpected("did not find expected ',' or ']' at line 3 column 1, while parsing a flow "
                       "sequence at line 2 column 7")},
      {"x: [1\n", std::unexpected("x: invalid type: sequence, expected u16 at line 1 column 4")},
  };
  for (const Case& c : cases) check(c);
}

// An alias reads as its anchored node, at the path where the alias stands and with the anchored
// node's own marks.
TEST(YamlRecordReader, AliasesReplayTheirAnchors) {
  const Case cases[] = {
      {"x: &n 7\ny: *n\n", Point{7, 7, {}, {}, {}}},
      {"x: 1\ninner: &i {name: a, on: true}\nitems: [*i, {name: b}, *i]\ntags: [&t c, *t]\n",
       Point{1,
             {},
             {"c", "c"},
             Inner{"a", true},
             {Inner{"a", true}, Inner{"b", {}}, Inner{"a", true}}}},
      {"tags: &t [a]\nx: *t\n",
       std::unexpected("x: invalid type: sequence, expected u16 at line 1 column 7")},
      {"x: &n 1\ninner: {name: *n, on: *n}\n",
       std::unexpected(
           "inner.on: invalid type: integer `1`, expected a boolean at line 1 column 4")},
      // A key behind an alias is the anchored key.
      {"&k x: 1\n*k : 2\n", std::unexpected("duplicate field `x`")},
      {"x: 1\nitems: [*nowhere]\n", std::unexpected("unknown anchor at line 2 column 9")},
  };
  for (const Case& c : cases) check(c);
}

// A Node of `nodes` levels written in flow: a mapping and a list each.
std::string flow_node(std::size_t nodes) {
  std::string text;
  for (std::size_t i = 0; i < nodes; ++i) text += "{kids: [";
  for (std::size_t i = 0; i < nodes; ++i) text += "]}";
  return text;
}

// A document whose root holds an anchored node of `anchored` levels and, inside `around`
// levels, an alias of it.
std::string aliased_nodes(std::size_t anchored, std::size_t around) {
  std::string wrap_open, wrap_close;
  for (std::size_t i = 0; i < around; ++i) {
    wrap_open += "{kids: [";
    wrap_close += "]}";
  }
  return "kids:\n  - &a " + flow_node(anchored) + "\n  - " + wrap_open + "*a" + wrap_close + "\n";
}

TEST(YamlRecordReader, LevelsSpentBehindAnAlias) {
  // The root's mapping and list take two of the levels, each node two more: an alias may use up
  // the levels its place has left, and not one more.
  constexpr std::size_t ANCHORED = 60;
  static_assert(2 + 2 * ANCHORED + 2 * 3 == std::size_t{YamlRecordReader<TestReader>::DEPTH_LIMIT});
  const auto fits = read_whole<Node>(aliased_nodes(ANCHORED, 3));
  ASSERT_TRUE(fits) << fits.error();
  const Node* deepest = &fits->kids[1];
  std::size_t levels = 0;
  while (!deepest->kids.empty()) {
    deepest = &deepest->kids[0];
    ++levels;
  }
  EXPECT_EQ(levels, 3 + ANCHORED - 1);
  // The collection that fails is the anchored node's 60th mapping: 7 + 59 * 8 characters in.
  EXPECT_EQ(read_whole<Node>(aliased_nodes(ANCHORED, 4)),
            std::unexpected(std::string("recursion limit exceeded at line 2 column 480")));
}

// Anchors that each hold ten aliases of the anchor before.
std::string tenfold(std::size_t levels) {
  std::string text = "kids:\n  - &a0 {kids: []}\n";
  for (std::size_t i = 1; i < levels; ++i) {
    text += "  - &a" + std::to_string(i) + " {kids: [";
    for (int k = 0; k < 10; ++k) text += (k ? ", *a" : "*a") + std::to_string(i - 1);
    text += "]}\n";
  }
  return text;
}

// The scalar `bytes` long and then `aliases` aliases of it.
std::string repeated_scalar(std::size_t bytes, std::size_t aliases) {
  std::string text = "x: 1\ntags: [&s " + std::string(bytes, 'w');
  for (std::size_t i = 0; i < aliases; ++i) text += ", *s";
  return text + "]\n";
}

TEST(YamlRecordReader, ReplaysAreBounded) {
  const auto small = read_whole<Node>(tenfold(3));
  ASSERT_TRUE(small) << small.error();
  ASSERT_EQ(small->kids.size(), 3u);
  ASSERT_EQ(small->kids[2].kids.size(), 10u);
  EXPECT_EQ(small->kids[2].kids[9].kids.size(), 10u);
  // A million replayed events at most, whatever the text's size.
  EXPECT_EQ(read_whole<Node>(tenfold(8)),
            std::unexpected(std::string("repetition limit exceeded")));

  // Sixteen MiB of replayed scalar text at most: 167 copies of 100000 bytes fit, 168 do not.
  constexpr std::size_t BYTES = 100'000;
  static_assert(167 * BYTES <= YamlRecordReader<TestReader>::MAX_REPLAYED_BYTES &&
                168 * BYTES > YamlRecordReader<TestReader>::MAX_REPLAYED_BYTES);
  const auto fits = read_whole<Point>(repeated_scalar(BYTES, 167));
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(fits->tags.size(), 168u);
  EXPECT_EQ(fits->tags.back(), std::string(BYTES, 'w'));
  EXPECT_EQ(read_whole<Point>(repeated_scalar(BYTES, 168)),
            std::unexpected(std::string("repetition limit exceeded")));
}

// Scalars as a document of their own: the widths name themselves, and only plain scalars are
// numbers or booleans.
TEST(YamlRecordReader, Scalars) {
  using U8 = std::expected<std::uint8_t, std::string>;
  using U64 = std::expected<std::uint64_t, std::string>;
  using Bool = std::expected<bool, std::string>;
  using Text = std::expected<std::string, std::string>;
  EXPECT_EQ(read_whole<std::uint8_t>("255"), U8(255));
  EXPECT_EQ(read_whole<std::uint8_t>("0b11111111"), U8(255));
  EXPECT_EQ(read_whole<std::uint8_t>("256"),
            U8(std::unexpected("invalid value: integer `256`, expected u8")));
  EXPECT_EQ(read_whole<std::uint64_t>("18446744073709551615"), U64(UINT64_MAX));
  EXPECT_EQ(read_whole<std::uint64_t>("18446744073709551616"),
            U64(std::unexpected("invalid value: integer `18446744073709551616`, expected u64")));
  EXPECT_EQ(read_whole<std::uint64_t>("'5'"),
            U64(std::unexpected("invalid type: string \"5\", expected u64")));
  EXPECT_EQ(read_whole<bool>("true"), Bool(true));
  EXPECT_EQ(read_whole<bool>("\"true\""),
            Bool(std::unexpected("invalid type: string \"true\", expected a boolean")));
  EXPECT_EQ(read_whole<bool>("[true]"),
            Bool(std::unexpected("invalid type: sequence, expected a boolean")));
  // Any scalar is text, whatever its tag.
  EXPECT_EQ(read_whole<std::string>("!!int 5"), Text("5"));
  EXPECT_EQ(read_whole<std::string>("|\n  two\n  lines\n"), Text("two\nlines\n"));
}

}  // namespace
}  // namespace pm
