/*
 * Pins down the frames exchanged with the worker: a four-byte length, lowest byte first, then a
 * JSON body. The writing tests send a frame through write_frame into a memory stream, compare the
 * bytes, and feed those same bytes to read_frame, so both directions are held to one format. The
 * size tests cut the stream short or give false lengths to see where reading stops. The acceptance
 * tables leave out the framing and hand bare text to read_reply_json and read_request_json. Every
 * test builds its own streams, so none depends on another.
 */
#include "worker/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/reader.h"
#include "worker/framed.h"
#include "worker/protocol_json.h"

namespace pm {
namespace {

using test::framed;
using test::length_prefix;

// Picks values at the edges of their types, so that a writer or reader going through a narrower or
// signed type would change them.
Observation full_observation() {
  Observation o;
  o.editable = true;
  o.focus = FocusKind::Find;
  o.tab = 2;
  o.tabs = 5;
  o.tab_set = 18446744073709551615ULL;
  o.folder = 7;
  // Zero is a present value and must be written as 0; only an unset field becomes null.
  o.parent = 0;
  o.zoom = 4294967295U;
  // 2147483648 does not fit a 32-bit int, so the smallest value is reached by subtracting one from
  // -2147483647.
  o.scroll = -2147483647 - 1;
  return o;
}

// --- Writing: the exact bodies, and every message read back unchanged ---------------------------

struct RequestCase {
  RequestFrame frame;
  // Views a string literal, which outlives the table.
  std::string_view body;
};

TEST(FrameWriteTest, RequestsHaveTheirExactBodiesAndReadBack) {
  const RequestCase cases[] = {
      {{1, LoadRequest{"version: 1\n"}}, R"({"serial":1,"body":{"Load":"version: 1\n"}})"},
      {{2, LoadRequest{"q\"b\\t\tc\x01\x1f\x7f\r\b\f é"}},
       "{\"serial\":2,\"body\":{\"Load\":\"q\\\"b\\\\t\\tc\\u0001\\u001f\x7f\\r\\b\\f é\"}}"},
      {{3, RouteRequest{18446744073709551615ULL, AppKind::Explorer, "snap left"}},
       R"({"serial":3,"body":{"Route":{"version":18446744073709551615,"app":"Explorer","text":"snap left"}}})"},
      {{4, RouteRequest{0, AppKind::Other, ""}},
       R"({"serial":4,"body":{"Route":{"version":0,"app":"Other","text":""}}})"},
      {{18446744073709551615ULL, ObserveRequest{65812, 4294967295U, Action::edit_path}},
       R"({"serial":18446744073709551615,"body":{"Observe":{"window":65812,"pid":4294967295,"action":"edit_path"}}})"},
  };
  for (const auto& c : cases) {
    MemoryOutput out;
    ASSERT_TRUE(write_frame(out, c.frame).has_value());
    EXPECT_EQ(out.bytes(), framed(c.body));
    // A buffered stream would keep the frame back without a flush, and the other side would wait
    // for it.
    EXPECT_EQ(out.flushes(), 1U);
    MemoryInput in(out.bytes());
    const auto back = read_frame<Request>(in);
    ASSERT_TRUE(back.has_value()) << c.body << ": " << back.error().message;
    EXPECT_EQ(*back, c.frame) << c.body;
    // The reader takes the prefix and exactly the announced body, nothing beyond.
    EXPECT_EQ(in.remaining(), 0U);
  }
}

struct ReplyCase {
  ReplyFrame frame;
  std::string_view body;
};

TEST(FrameWriteTest, RepliesHaveTheirExactBodiesAndReadBack) {
  // A variant without a payload is written as a bare name, one with a payload as an object with
  // one key. Of the route verdicts only Unique has an index to write; the others carry 0 in
  // memory, and the body does not show it. In a View the unset fields are written as null, not
  // left out.
  const ReplyCase cases[] = {
      {{3, FailedReply{}}, R"({"serial":3,"body":"Failed"})"},
      {{9, LoadedReply{12345678901234567890ULL}},
       R"({"serial":9,"body":{"Loaded":12345678901234567890}})"},
      {{5, RouteReply{RouteVerdict::Unique, 255}},
       R"({"serial":5,"body":{"Route":{"Unique":255}}})"},
      {{5, RouteReply{RouteVerdict::Ambiguous, 0}}, R"({"serial":5,"body":{"Route":"Ambiguous"}})"},
      {{5, RouteReply{RouteVerdict::Unknown, 0}}, R"({"serial":5,"body":{"Route":"Unknown"}})"},
      {{5, RouteReply{RouteVerdict::WrongApp, 0}}, R"({"serial":5,"body":{"Route":"WrongApp"}})"},
      {{6, ViewReply{Observation{}}},
       R"({"serial":6,"body":{"View":{"unsafe_focus":false,"editable":false,"focus":"Other","tab":null,"tabs":0,"tab_set":0,"folder":null,"parent":null,"zoom":null,"scroll":null}}})"},
      {{7, ViewReply{full_observation()}},
       R"({"serial":7,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Find","tab":2,"tabs":5,"tab_set":18446744073709551615,"folder":7,"parent":0,"zoom":4294967295,"scroll":-2147483648}}})"},
  };
  for (const auto& c : cases) {
    MemoryOutput out;
    ASSERT_TRUE(write_frame(out, c.frame).has_value());
    EXPECT_EQ(out.bytes(), framed(c.body));
    MemoryInput in(out.bytes());
    const auto back = read_frame<Reply>(in);
    ASSERT_TRUE(back.has_value()) << c.body << ": " << back.error().message;
    EXPECT_EQ(*back, c.frame) << c.body;
  }
}

TEST(FrameWriteTest, FailedReplyIsTheDocumentedBytes) {
  MemoryOutput out;
  ASSERT_TRUE(write_frame(out, ReplyFrame{3, FailedReply{}}).has_value());
  // The body has 28 bytes, 0x1C, with the lowest byte first. The explicit 4 is needed because the
  // prefix contains zero bytes: without it the string would end after 0x1C. The bytes are spelled
  // out here without framed(), so a mistake in that helper cannot hide one in the writer.
  EXPECT_EQ(out.bytes(), std::string("\x1C\x00\x00\x00", 4) + R"({"serial":3,"body":"Failed"})");
}

// Every call the writer makes, in order: the bytes of each write and each flush.
class RecordingOutput final : public OutputStream {
 public:
  // Takes whatever it is given in one go, so a second write in the list can only come from the
  // writer splitting the frame.
  StreamResult<std::size_t> write_some(std::span<const char> bytes) override {
    // Copies the bytes, as the span may point into a buffer that is gone after the call.
    calls.emplace_back(bytes.data(), bytes.size());
    return bytes.size();
  }
  StreamResult<void> flush() override {
    // The marker goes into the same list as the writes, so the list also shows that the flush
    // comes last.
    calls.emplace_back("<flush>");
    return {};
  }
  std::vector<std::string> calls;
};

// The reader on the other side of a pipe wakes once per frame, for the length and the body
// together, whatever the frame's size.
TEST(FrameWriteTest, EachFrameIsOneWriteThenOneFlush) {
  // A long body next to a short one, so that a writer that sends big bodies separately or in
  // blocks would be caught.
  const std::string load_body(70'000, 'x');
  const RequestFrame requests[] = {
      RequestFrame{7, RouteRequest{9, AppKind::Edge, "next tab"}},
      RequestFrame{1, LoadRequest{load_body}},
  };
  for (const RequestFrame& frame : requests) {
    RecordingOutput out;
    ASSERT_TRUE(write_frame(out, frame).has_value());
    std::string body;
    // Gives the body alone, without the length prefix; framed() adds that for the comparison.
    write_frame_json(frame, body);
    // Asserted, not just expected, since the next lines index into the list.
    ASSERT_EQ(out.calls.size(), 2u);
    EXPECT_EQ(out.calls[0], framed(body));
    EXPECT_EQ(out.calls[1], "<flush>");
  }
  RecordingOutput out;
  ASSERT_TRUE(write_frame(out, ReplyFrame{3, FailedReply{}}).has_value());
  EXPECT_EQ(out.calls,
            (std::vector<std::string>{framed(R"({"serial":3,"body":"Failed"})"), "<flush>"}));
}

TEST(FrameWriteTest, PartialWritesContinueAndAZeroWriteFails) {
  const RequestFrame frame{1, LoadRequest{"abc"}};
  // The 3 limits what one write takes, and the 2 below what one read returns. The frame has 38
  // bytes, 4 of prefix and 34 of body, so both the prefix and the body are split across calls on
  // each side.
  MemoryOutput trickle(3);
  ASSERT_TRUE(write_frame(trickle, frame).has_value());
  MemoryInput in(trickle.bytes(), 2);
  const auto back = read_frame<Request>(in);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, frame);

  // Full after 10 bytes, so the 38-byte frame stops partway. A write that takes nothing must be an
  // error, or the writer would try again forever.
  MemoryOutput full(64, 10);
  const auto refused = write_frame(full, frame);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, StreamErrorKind::WriteZero);
}

// --- Sizes and stream ends
// ------------------------------------------------------------------------

// A Load frame whose body is exactly `body_bytes` long.
RequestFrame load_of_body_size(std::size_t body_bytes) {
  // The fixed part is 31 bytes, counted from the text itself so that it cannot drift from the
  // format.
  const std::size_t overhead = std::string_view(R"({"serial":1,"body":{"Load":""}})").size();
  // Every x adds exactly one byte, as it needs no escape. body_bytes must be at least the
  // overhead: the subtraction is unsigned and would wrap to a huge length.
  return RequestFrame{1, LoadRequest{std::string(body_bytes - overhead, 'x')}};
}

TEST(FrameSizeTest, LargestBodyIsWrittenAndReadAndOneMoreIsRefusedUnwritten) {
  MemoryOutput out;
  const auto largest = load_of_body_size(MAX_FRAME_BYTES);
  ASSERT_TRUE(write_frame(out, largest).has_value());
  // The limit counts the body alone; the prefix comes on top.
  EXPECT_EQ(out.bytes().size(), 4 + MAX_FRAME_BYTES);
  MemoryInput in(out.bytes());
  const auto back = read_frame<Request>(in);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, largest);

  MemoryOutput refused_out;
  const auto refused = write_frame(refused_out, load_of_body_size(MAX_FRAME_BYTES + 1));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, StreamErrorKind::InvalidData);
  // The size is checked before the first write. A prefix already sent would leave the reader
  // waiting for a body that never comes.
  EXPECT_TRUE(refused_out.bytes().empty());
  EXPECT_EQ(refused_out.flushes(), 0U);
}

TEST(FrameSizeTest, BadLengthsAreRefusedBeforeTheBodyIsRead) {
  // Zero is refused because no JSON text is empty, and the other two exceed the limit, by one and
  // by as much as the prefix can hold.
  for (const std::uint32_t length :
       {0U, static_cast<std::uint32_t>(MAX_FRAME_BYTES + 1), 0xFFFFFFFFU}) {
    std::string bytes = length_prefix(length);
    // A valid body follows, so the length is the only reason to refuse.
    bytes += R"({"serial":3,"body":"Failed"})";
    MemoryInput in(bytes);
    const auto frame = read_frame<Reply>(in);
    ASSERT_FALSE(frame.has_value()) << length;
    EXPECT_EQ(frame.error().kind, StreamErrorKind::InvalidData);
    // Just the four prefix bytes are gone, which shows that the body was left alone.
    EXPECT_EQ(in.remaining(), bytes.size() - 4) << length;
  }
}

TEST(FrameSizeTest, EndOfStreamInsideLengthOrBodyIsAnError) {
  const std::string whole = framed(R"({"serial":3,"body":"Failed"})");
  // The cuts fall before the first byte, twice inside the prefix, right after it, and one byte
  // short of the whole 32-byte frame. A stream that ends cleanly between frames gives the same
  // error as one cut inside.
  for (const std::size_t cut :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, whole.size() - 1}) {
    MemoryInput in(whole.substr(0, cut));
    const auto frame = read_frame<Reply>(in);
    ASSERT_FALSE(frame.has_value()) << cut;
    EXPECT_EQ(frame.error().kind, StreamErrorKind::EndOfStream) << cut;
  }
}

TEST(FrameSizeTest, FramesFollowEachOtherWithNothingBetween) {
  MemoryOutput out;
  ASSERT_TRUE(write_frame(out, ReplyFrame{1, FailedReply{}}).has_value());
  ASSERT_TRUE(write_frame(out, ReplyFrame{2, LoadedReply{42}}).has_value());
  // Reads of at most 5 bytes do not line up with the frames. The reader must not keep bytes of the
  // second frame, because the next read_frame starts again from the stream.
  MemoryInput in(out.bytes(), 5);
  const auto first = read_frame<Reply>(in);
  const auto second = read_frame<Reply>(in);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(first->serial, 1U);
  EXPECT_EQ(*second, (ReplyFrame{2, LoadedReply{42}}));
  EXPECT_EQ(read_frame<Reply>(in).error().kind, StreamErrorKind::EndOfStream);
}

// --- Reading: what the reader accepts and refuses ----------------------------------------------

struct ReplyText {
  std::string_view text;
  std::optional<ReplyFrame> expected;  // none: refused
};

// Leaves tab, folder, parent, zoom and scroll unset. The tables expect this one value whether the
// text gives these fields as null or leaves them out.
Observation observation_with_nulls() {
  Observation o;
  o.editable = true;
  o.focus = FocusKind::Address;
  o.tabs = 3;
  o.tab_set = 9;
  return o;
}

// A struct may come as an object with its keys in any order or as an array in field order, and a
// variant without payload as a name or as an object with a null. Unknown keys are skipped, but a
// known key given twice is refused even when both values agree. After the value only white space
// may follow.
TEST(ReplyReadTest, AcceptanceTable) {
  const ReplyFrame failed3{3, FailedReply{}};
  // Fields that may be null can be missing from an object but not from an array: a View has ten
  // places, and nine or eleven are refused. tabs must have a number, so null is refused there. The
  // range rows sit one past the limit: 4294967296 for the unsigned 32-bit tabs, 2147483648 for the
  // signed scroll, 18446744073709551616 for the serial.
  const ReplyText cases[] = {
      {R"({"serial":3,"body":"Failed"})", failed3},
      {R"({"body":"Failed","serial":3})", failed3},
      {R"([3,"Failed"])", failed3},
      {R"({"serial":3,"body":{"Failed":null}})", failed3},
      {" \t\r\n{ \"serial\" : 3 , \"body\" : \"Failed\" } \n  ", failed3},
      {R"({"serial":3,"body":"Failed","extra":[1,{"a":null}]})", failed3},
      {R"({"extra":{"x":[true,false,"s\u00e9",-1.5e3]},"serial":3,"body":"Failed"})", failed3},
      {R"({"serial":3,"serial":4,"body":"Failed"})", std::nullopt},
      {R"({"serial":3,"body":"Failed","body":"Failed"})", std::nullopt},
      {R"({"serial":3})", std::nullopt},
      {R"({"body":"Failed"})", std::nullopt},
      {R"([3])", std::nullopt},
      {R"([3,"Failed",4])", std::nullopt},
      {R"({"serial":3,"body":"Failed"}x)", std::nullopt},
      {R"({"serial":3,"body":"Failed"} {})", std::nullopt},
      {R"({"serial":3,"body":"Failed"},)", std::nullopt},
      // Variants: payloads only in the one-key object form, no second key, known names only.
      {R"({"serial":3,"body":"Loaded"})", std::nullopt},
      {R"({"serial":3,"body":{"Route":"Unique"}})", std::nullopt},
      {R"({"serial":3,"body":{"Route":{"Ambiguous":null}}})",
       ReplyFrame{3, RouteReply{RouteVerdict::Ambiguous, 0}}},
      {R"({"serial":3,"body":{"Route":{"Unique":7}}})",
       ReplyFrame{3, RouteReply{RouteVerdict::Unique, 7}}},
      {R"({"serial":3,"body":{"Route":{"Unique":-1}}})", std::nullopt},
      {R"({"serial":3,"body":{"Route":{"Unknown":0}}})", std::nullopt},
      {R"({"serial":3,"body":{"Route":"Sure"}})", std::nullopt},
      {R"({"serial":3,"body":{"Failed":null,"Loaded":1}})", std::nullopt},
      {R"({"serial":3,"body":{}})", std::nullopt},
      {R"({"serial":3,"body":"failed"})", std::nullopt},
      {R"({"serial":3,"body":null})", std::nullopt},
      // Integers: whole, unsigned, in range.
      {R"({"serial":3.0,"body":"Failed"})", std::nullopt},
      {R"({"serial":3e0,"body":"Failed"})", std::nullopt},
      {R"({"serial":-3,"body":"Failed"})", std::nullopt},
      {R"({"serial":"3","body":"Failed"})", std::nullopt},
      {R"({"serial":18446744073709551616,"body":"Failed"})", std::nullopt},
      {R"({"serial":18446744073709551615,"body":{"Loaded":0}})",
       ReplyFrame{18446744073709551615ULL, LoadedReply{0}}},
      // Observations.
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Address","tabs":3,"tab_set":9}}})",
       ReplyFrame{1, ViewReply{observation_with_nulls()}}},
      {R"({"serial":1,"body":{"View":{"tab_set":9,"focus":{"Address":null},"tabs":3,"editable":true,"unsafe_focus":false,"zoom":null}}})",
       ReplyFrame{1, ViewReply{observation_with_nulls()}}},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Address","tab_set":9}}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":[false,true,"Address",null,3,9,null,null,null,null]}})",
       ReplyFrame{1, ViewReply{observation_with_nulls()}}},
      {R"({"serial":1,"body":{"View":[false,true,"Address",null,3,9,null,null,null]}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":[false,true,"Address",null,3,9,null,null,null,null,null]}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":0,"editable":true,"focus":"Address","tabs":3,"tab_set":9}}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Address","tabs":null,"tab_set":9}}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Home","tabs":3,"tab_set":9}}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Address","tabs":4294967296,"tab_set":9}}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Address","tabs":3,"tab_set":9,"scroll":2147483648}}})",
       std::nullopt},
      {R"({"serial":1,"body":{"View":{"unsafe_focus":false,"editable":true,"focus":"Address","tabs":3,"tab_set":9,"zoom":-1}}})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto frame = read_reply_json(c.text);
    if (c.expected) {
      // Asserted before the frame is read, so that a refusal shows the reader's message instead of
      // touching a missing value.
      ASSERT_TRUE(frame.has_value()) << c.text << ": " << frame.error().text();
      EXPECT_EQ(*frame, *c.expected) << c.text;
    } else {
      EXPECT_FALSE(frame.has_value()) << c.text;
    }
  }
}

struct RequestText {
  std::string_view text;
  // Empty when the text must be refused, as in the reply table.
  std::optional<RequestFrame> expected;
};

TEST(RequestReadTest, AcceptanceTable) {
  const RequestFrame observe{4, ObserveRequest{10, 20, Action::next_tab}};
  const RequestFrame route{5, RouteRequest{6, AppKind::Edge, "next tab"}};
  const RequestText cases[] = {
      {R"({"serial":4,"body":{"Observe":{"window":10,"pid":20,"action":"next_tab"}}})", observe},
      {R"({"body":{"Observe":{"action":{"next_tab":null},"pid":20,"window":10}},"serial":4})",
       observe},
      {R"([4,{"Observe":[10,20,"next_tab"]}])", observe},
      {R"({"serial":4,"body":{"Observe":{"window":10,"pid":20,"action":"open_file"}}})",
       std::nullopt},
      {R"({"serial":4,"body":{"Observe":{"window":10,"pid":4294967296,"action":"next_tab"}}})",
       std::nullopt},
      {R"({"serial":4,"body":{"Observe":{"window":10,"action":"next_tab"}}})", std::nullopt},
      {R"({"serial":4,"body":{"Observe":[10,20]}})", std::nullopt},
      {R"({"serial":5,"body":{"Route":{"version":6,"app":"Edge","text":"next tab"}}})", route},
      {R"({"serial":5,"body":{"Route":{"version":6,"app":{"Edge":null},"text":"next\u0020tab","more":{}}}})",
       route},
      {R"({"serial":5,"body":{"Route":[6,"Edge","next tab"]}})", route},
      {R"({"serial":5,"body":{"Route":{"version":6,"app":"Chrome","text":"next tab"}}})",
       std::nullopt},
      {R"({"serial":5,"body":{"Route":{"version":6,"app":"edge","text":"next tab"}}})",
       std::nullopt},
      {R"({"serial":5,"body":{"Route":{"version":6,"app":"Edge","text":null}}})", std::nullopt},
      {R"({"serial":1,"body":{"Load":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"}})",
       RequestFrame{1, LoadRequest{"a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80"}}},
      {R"({"serial":1,"body":{"Load":"\ud83d"}})", std::nullopt},
      {"{\"serial\":1,\"body\":{\"Load\":\"\xff\"}}", std::nullopt},
      {"{\"serial\":1,\"body\":{\"Load\":\"a\nb\"}}", std::nullopt},
      {R"({"serial":1,"body":"Load"})", std::nullopt},
      {R"({"serial":1,"body":{"Load":null}})", std::nullopt},
      {R"({"serial":1,"body":"Failed"})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto frame = read_request_json(c.text);
    if (c.expected) {
      ASSERT_TRUE(frame.has_value()) << c.text << ": " << frame.error().text();
      EXPECT_EQ(*frame, *c.expected) << c.text;
    } else {
      EXPECT_FALSE(frame.has_value()) << c.text;
    }
  }
}

// A number where an integer belongs is judged as in the rulebook and the journal: a fraction or an
// exponent is of the wrong type, a negative or too large integer a wrong value.
TEST(ReplyReadTest, NumbersWhereAnIntegerBelongs) {
  // The column is that of the number's last character: the text before the serial takes 10
  // characters, so 3.5 ends at 13 and -3 at 12. The expected type follows the field, u64 for the
  // serial, u32 for tabs and i32 for scroll. 3e0 is a whole number by value, yet its exponent
  // makes it floating point, and the message shows it as 3.0.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"serial":3.5,"body":"Failed"})",
       "invalid type: floating point `3.5`, expected u64 at line 1 column 13"},
      {R"({"serial":3e0,"body":"Failed"})",
       "invalid type: floating point `3.0`, expected u64 at line 1 column 13"},
      {R"({"serial":-3,"body":"Failed"})",
       "invalid value: integer `-3`, expected u64 at line 1 column 12"},
      {R"({"serial":18446744073709551616,"body":"Failed"})",
       "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 30"},
      {R"({"serial":1,"body":{"View":[false,true,"Address",null,3,9,null,null,null,-2147483649]}})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 84"},
      {R"({"serial":1,"body":{"View":[false,true,"Address",null,1.5,9,null,null,null,null]}})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 57"},
      {R"({"serial":1,"body":{"View":[false,true,"Address",null,3,9,null,null,null,0.5]}})",
       "invalid type: floating point `0.5`, expected i32 at line 1 column 76"},
  };
  for (const auto& [text, message] : cases) {
    const auto frame = read_reply_json(text);
    ASSERT_FALSE(frame.has_value()) << text;
    EXPECT_EQ(frame.error().text(), message) << text;
  }
}

// Skipping a value does not skip the check of its bytes. C3 A9 is a whole two-byte character and
// passes. C3 without its second byte, FF, and ED A0 80, which would encode a surrogate, are
// refused in a nested string, a nested key and a top-level key.
TEST(ReplyReadTest, SkippedValuesMustBeUtf8) {
  EXPECT_TRUE(read_reply_json("{\"serial\":3,\"note\":[\"\xC3\xA9\"],\"body\":\"Failed\"}"));
  for (const std::string_view text : {
           "{\"serial\":3,\"note\":[\"\xC3\"],\"body\":\"Failed\"}",
           "{\"serial\":3,\"note\":{\"\xFF\":1},\"body\":\"Failed\"}",
           "{\"serial\":3,\"body\":\"Failed\",\"\xED\xA0\x80\":0}",
       }) {
    const auto frame = read_reply_json(text);
    ASSERT_FALSE(frame.has_value()) << text;
    EXPECT_EQ(frame.error().message, JSON_INVALID_CODE_POINT) << text;
  }
}

// --- Nesting inside skipped values -------------------------------------------------------------

std::string failed_with_extra_depth(std::size_t depth) {
  // A depth of 2 gives "extra":[[]]. The brackets are balanced, so depth is the only thing that
  // can make the text fail.
  return R"({"serial":3,"extra":)" + std::string(depth, '[') + std::string(depth, ']') +
         R"(,"body":"Failed"})";
}

TEST(ReplyReadTest, SkippedValuesKeepTheReadersNestingBound) {
  // The frame's own object holds one level; the rest is what a skipped value may use.
  const std::size_t room = JsonReader::DEPTH_LIMIT - 2;
  // With the frame's object, 1 + (DEPTH_LIMIT - 2) = DEPTH_LIMIT - 1 levels are open at the
  // deepest point and pass; one more reaches the limit and is refused.
  EXPECT_TRUE(read_reply_json(failed_with_extra_depth(room)).has_value());
  EXPECT_FALSE(read_reply_json(failed_with_extra_depth(room + 1)).has_value());

  // A million brackets that are never closed. The refusal has to come from the bound, early on: a
  // reader that recursed once per bracket could run out of stack before it reached the end of the
  // text.
  std::string deep = R"({"serial":3,"body":"Failed","extra":)" + std::string(1000000, '[');
  EXPECT_FALSE(read_reply_json(deep).has_value());
  deep = R"({"serial":3,"extra":)";
  // The same with objects, through the request reader, so the bound is shown for both kinds of
  // nesting and both entry points.
  for (int i = 0; i < 200000; ++i) deep += R"({"a":)";
  EXPECT_FALSE(read_request_json(deep).has_value());
}

}  // namespace
}  // namespace pm
