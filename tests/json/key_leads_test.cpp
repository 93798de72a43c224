/*
 * Checks that the constant text put before a JSON value, built at compile time from a record shape
 * or a list of names, agrees with what a reader of the same shape expects. One shape drives both
 * directions: its leads supply the punctuation and keys for the writer, and the record reader
 * parses the result. The first test pins the bytes of the leads, the second the round trip.
 */
#include "json/key_leads.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/record_reader.h"
#include "json/writer.h"

namespace pm {
namespace {

struct Sample {
  std::uint32_t id = 0;
  std::optional<std::uint32_t> size;
  std::string label;

  friend bool operator==(const Sample&, const Sample&) = default;
};

enum class SampleKey : std::uint8_t { id, size, label };

constexpr JsonShape SAMPLE_SHAPE{
    "struct Sample", JsonKey{SampleKey::id, "id", &Sample::id, JsonNeed::required},
    JsonKey{SampleKey::size, "size", &Sample::size, JsonNeed::optional},
    JsonKey{SampleKey::label, "a_long_label", &Sample::label, JsonNeed::required}};

constexpr const auto& SAMPLE_LEADS = JSON_MEMBER_LEADS<SAMPLE_SHAPE>;

constexpr std::array<std::string_view, 3> SHAPES = {"Dot", "Line", "Ring"};
constexpr const auto& SHAPE_LEADS = JSON_ALTERNATIVE_LEADS<SHAPES>;

class SampleReader : public JsonRecordReader<SampleReader> {
 public:
  static constexpr UnknownKeys UNKNOWN_KEYS = UnknownKeys::refuse;
  using JsonRecordReader::JsonRecordReader;
  using JsonRecordReader::read;
  JsonResult<void> read(Sample& s) { return read_record<SAMPLE_SHAPE>(s); }
};

// Appends the leads in shape order, because the opening brace is part of the first lead and the
// commas are part of the later ones; another order would give malformed JSON. No lead closes the
// object, so that brace is added last. Sample{7, 12, "x"} becomes
// {"id":7,"size":12,"a_long_label":"x"}.
std::string written(const Sample& s) {
  std::string out;
  out += SAMPLE_LEADS[SampleKey::id];
  append_json_u64(out, s.id);
  out += SAMPLE_LEADS[SampleKey::size];
  // The size key is already in the text at this point, so an absent size still needs a value, and
  // null stands for it.
  if (s.size)
    append_json_u64(out, *s.size);
  else
    append_json_null(out);
  out += SAMPLE_LEADS[SampleKey::label];
  append_json_string(out, s.label);
  out += '}';
  return out;
}

TEST(KeyLeads, EachMemberLeadIsItsKeyAfterTheRightPunctuation) {
  EXPECT_EQ(SAMPLE_LEADS[SampleKey::id], R"({"id":)");
  EXPECT_EQ(SAMPLE_LEADS[SampleKey::size], R"(,"size":)");
  EXPECT_EQ(SAMPLE_LEADS[SampleKey::label], R"(,"a_long_label":)");
  EXPECT_EQ(SAMPLE_LEADS.text_size(), std::string_view(R"({"id":,"size":,"a_long_label":)").size());

  // With what follows the key fixed too, such as the quote that opens a string value.
  constexpr const auto& QUOTED_LABEL =
      JSON_LEAD_BYTES<JSON_MEMBER_LEADS<SAMPLE_SHAPE>, SampleKey::label, '"'>;
  EXPECT_EQ(std::string_view(QUOTED_LABEL.data(), QUOTED_LABEL.size()), R"(,"a_long_label":")");
  constexpr const auto& ID = JSON_LEAD_BYTES<JSON_MEMBER_LEADS<SAMPLE_SHAPE>, SampleKey::id>;
  EXPECT_EQ(std::string_view(ID.data(), ID.size()), R"({"id":)");

  EXPECT_EQ(SHAPE_LEADS[0], R"({"Dot":)");
  EXPECT_EQ(SHAPE_LEADS[1], R"({"Line":)");
  EXPECT_EQ(SHAPE_LEADS[2], R"({"Ring":)");
  EXPECT_EQ(SHAPE_LEADS.text_size(), std::string_view(R"({"Dot":{"Line":{"Ring":)").size());
}

// A record written through the leads is the one its shape's reader reads, key for key.
TEST(KeyLeads, WhatTheLeadsWriteTheShapeReadsBack) {
  // The samples cover a present size, an absent one and a size of 0, which must not come back as
  // absent, along with the largest 32-bit id and characters that need escaping.
  for (const Sample& s : {Sample{7, 12, "x"}, Sample{0, std::nullopt, ""},
                          Sample{4294967295u, 0, "quote \" and \\ inside"}}) {
    const std::string text = written(s);
    SampleReader reader(text);
    Sample back;
    const auto read = reader.read(back);
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    EXPECT_EQ(back, s) << text;
    EXPECT_TRUE(reader.reader().end_of_text()) << text;
  }
}

}  // namespace
}  // namespace pm
