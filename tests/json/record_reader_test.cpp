/*
 * Reads records and unions through a small reader built on JsonRecordReader and compares the value
 * or the full error text. A table of keys describes the record and drives the reading of both its
 * object and its array form, while a list of names does the same for the union. The base class
 * handles the structure and calls the overloads of read() for the values inside. The helper
 * read_whole() joins the steps: read one value, then require the end of the text.
 */
#include "json/record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pm {
namespace {

// One key of each kind: required, optional (null is absence), filled (a list that reads as empty).
struct Point {
  // The width of a member sets the range it accepts and the type named in its errors: 70000 does
  // not fit and is reported as expected u16.
  std::uint16_t x = 0;
  std::optional<std::int32_t> y;
  std::vector<std::string> tags;

  // Comparing whole records also checks that keys left out kept their defaults.
  friend bool operator==(const Point&, const Point&) = default;
};

enum class PointKey : std::uint8_t { x, y, tags };

// The order of the keys is the order of the values in the array form and of the names in the
// unknown field message. The text at the front is what errors say was expected.
constexpr JsonShape POINT_SHAPE{"struct Point",
                                JsonKey{PointKey::x, "x", &Point::x, JsonNeed::required},
                                JsonKey{PointKey::y, "y", &Point::y, JsonNeed::optional},
                                JsonKey{PointKey::tags, "tags", &Point::tags, JsonNeed::optional}};

static_assert(POINT_SHAPE.keys().required == POINT_SHAPE.bit(PointKey::x));
// The list is declared optional like y, but its type puts it in the filled set: it may be left out
// and then stays empty, while null, fine for y, is refused.
static_assert(POINT_SHAPE.keys().filled == POINT_SHAPE.bit(PointKey::tags));
static_assert(POINT_SHAPE.name(PointKey::tags) == "tags");

// An alternative without content, written as its bare name or as the name with null.
struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
struct Boxed {
  std::uint32_t n = 0;
  friend bool operator==(const Boxed&, const Boxed&) = default;
};
using Union = std::variant<Empty, Boxed>;
// The names go by position with the alternatives of the variant, so the two lists have to be kept
// in the same order.
constexpr std::array<std::string_view, 2> UNION_NAMES = {"Empty", "Boxed"};

// The class passes itself to its base, so the base can reach the overloads below without virtual
// calls. The policy is a template parameter because it is fixed for the whole reader.
template <UnknownKeys POLICY>
class TestReader : public JsonRecordReader<TestReader<POLICY>> {
  using Base = JsonRecordReader<TestReader<POLICY>>;

 public:
  static constexpr UnknownKeys UNKNOWN_KEYS = POLICY;

  using Base::Base;
  using Base::read;

  // The two using lines above are needed: without the second, the overloads declared here would
  // hide those of the base, which read the plain members. The word template is required because
  // the base depends on a parameter.
  JsonResult<void> read(Point& point) { return this->template read_record<POINT_SHAPE>(point); }
  JsonResult<void> read(Union& u) { return this->read_union("enum Test", UNION_NAMES, u); }
  // The struct leaves no trace in the JSON: {"Boxed":5} holds the number itself, not an object
  // with a key n.
  JsonResult<void> read(Boxed& boxed) { return read(boxed.n); }
};

template <class T, UnknownKeys POLICY = UnknownKeys::refuse>
std::expected<T, std::string> read_whole(std::string_view text) {
  TestReader<POLICY> reader(text);
  // Starts from the defaults, which for the union is its first alternative. After a failure the
  // partly filled value is dropped and the error text returned.
  T value{};
  if (auto r = reader.read(value); !r) return std::unexpected(r.error().text());
  // Without this step, text after a complete value would go unnoticed, such as the fourth element
  // in one of the array cases.
  if (auto end = reader.reader().end_of_text(); !end) return std::unexpected(end.error().text());
  return value;
}

struct Case {
  std::string_view text;
  std::expected<Point, std::string> expected;
};

TEST(JsonRecordReader, ObjectsAndArrays) {
  // The forms differ in what may be missing. An object may leave out y, but an array may not: [3]
  // is refused although y is optional, while [3,null] passes. A key counts as seen even when its
  // value was null, so a second y is a duplicate, reported at column 19, before its value is read.
  const Case cases[] = {
      {R"({"x":1})", Point{1, std::nullopt, {}}},
      {R"( {"tags":["a","b"], "y":-5, "x":2} )", Point{2, -5, {"a", "b"}}},
      {R"({"x":3,"y":null,"tags":[]})", Point{3, std::nullopt, {}}},
      // An array holds every value up to the last; only the filled list may be left off.
      {R"([3,7,["a"]])", Point{3, 7, {"a"}}},
      {R"([3,null])", Point{3, std::nullopt, {}}},
      {R"([3])",
       std::unexpected("invalid length 1, expected struct Point with 3 elements at line 1 "
                       "column 3")},
      {R"([])", std::unexpected("invalid length 0, expected struct Point with 3 elements at line 1 "
                                "column 2")},
      {R"([3,null,["a"],4])", std::unexpected("trailing characters at line 1 column 15")},
      // The record's own failures stand where the reader stopped looking for its closing bracket.
      {R"({"x":1,"x":2})", std::unexpected("duplicate field `x` at line 1 column 10")},
      {R"({"x":1,"y":null,"y":2})", std::unexpected("duplicate field `y` at line 1 column 19")},
      {R"({"y":1})", std::unexpected("missing field `x` at line 1 column 7")},
      {R"({"x":1,"z":2})",
       std::unexpected("unknown field `z`, expected one of `x`, `y`, `tags` at line 1 column 10")},
      // Values of the wrong kind, and integers out of the member's range.
      {R"({"x":1.5})",
       std::unexpected("invalid type: floating point `1.5`, expected u16 at line 1 column 8")},
      {R"({"x":70000})",
       std::unexpected("invalid value: integer `70000`, expected u16 at line 1 column 10")},
      {R"({"x":-1})",
       std::unexpected("invalid value: integer `-1`, expected u16 at line 1 column 7")},
      {R"({"x":null})", std::unexpected("invalid type: null, expected u16 at line 1 column 9")},
      {R"({"x":1,"y":2147483648})",
       std::unexpected("invalid value: integer `2147483648`, expected i32 at line 1 column 21")},
      {R"({"x":1,"tags":null})",
       std::unexpected("invalid type: null, expected a sequence at line 1 column 18")},
      {R"({"x":1,"tags":["a",2]})",
       std::unexpected("invalid type: integer `2`, expected a string at line 1 column 20")},
      {R"("a")",
       std::unexpected("invalid type: string \"a\", expected struct Point at line 1 column 3")},
      {R"({"x":1,)", std::unexpected("EOF while parsing a value at line 1 column 7")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_whole<Point>(c.text), c.expected) << c.text;
  }
}

TEST(JsonRecordReader, UnknownKeysSkippedWithinBounds) {
  using Skipping = std::expected<Point, std::string>;
  EXPECT_EQ((read_whole<Point, UnknownKeys::skip>(R"({"z":{"a":[1,"\u00e9\ud800",null]},"x":4})")),
            (Skipping{Point{4, std::nullopt, {}}}));
  // A skipped value is still checked: its syntax, its UTF-8 (in keys too), its nesting.
  EXPECT_EQ((read_whole<Point, UnknownKeys::skip>("{\"x\":1,\"z\":{\"a\":[1,\"\xff\"]}}")),
            Skipping(std::unexpected("invalid unicode code point at line 1 column 22")));
  EXPECT_EQ((read_whole<Point, UnknownKeys::skip>("{\"x\":1,\"z\":{\"\xC3\":1}}")),
            Skipping(std::unexpected("invalid unicode code point at line 1 column 15")));
  EXPECT_EQ((read_whole<Point, UnknownKeys::skip>(R"({"x":1,"z":[1 2]})")),
            Skipping(std::unexpected("expected `,` or `]` at line 1 column 15")));
  // Puts the given number of nested lists under an unknown key, after 11 bytes of prefix.
  const auto nested = [](std::size_t depth) {
    return R"({"x":1,"z":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // The point's object holds one of the levels.
  EXPECT_TRUE((read_whole<Point, UnknownKeys::skip>(nested(JsonReader::DEPTH_LIMIT - 2))));
  // Bracket 127 is the one refused, and 11 + 127 gives column 138. The object around it holds a
  // level, so 126 lists still fit. Here the skipped value counts against the same limit as the
  // rest, unlike a direct call of skip_value().
  EXPECT_EQ((read_whole<Point, UnknownKeys::skip>(nested(JsonReader::DEPTH_LIMIT - 1))),
            Skipping(std::unexpected("recursion limit exceeded at line 1 column 138")));
}

TEST(JsonRecordReader, Unions) {
  using Result = std::expected<Union, std::string>;
  // A union takes exactly one name. The bare string works for the alternative without content,
  // while Boxed needs its value and is refused as a unit variant. A second key after a complete
  // value is an error as well, even when both names are known.
  const std::pair<std::string_view, Result> cases[] = {
      {R"("Empty")", Union{Empty{}}},
      {R"( { "Empty" : null } )", Union{Empty{}}},
      {R"({"Boxed":5})", Union{Boxed{5}}},
      {R"("Boxed")",
       std::unexpected("invalid type: unit variant, expected enum Test at line 1 column 7")},
      {R"({"Boxed":"5"})",
       std::unexpected("invalid type: string \"5\", expected u32 at line 1 column 12")},
      {R"({"Empty":1})",
       std::unexpected("invalid type: integer `1`, expected unit at line 1 column 10")},
      {R"({"Boxed":5,"Empty":null})", std::unexpected("expected value at line 1 column 10")},
      {R"({"Nope":null})",
       std::unexpected("unknown variant `Nope`, expected one of `Empty`, `Boxed` at line 1 "
                       "column 7")},
      {R"({})", std::unexpected("expected value at line 1 column 2")},
      {R"(5)", std::unexpected("expected value at line 1 column 1")},
      {R"({5:null})", std::unexpected("key must be a string at line 1 column 2")},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_whole<Union>(text), expected) << text;
}

}  // namespace
}  // namespace pm
