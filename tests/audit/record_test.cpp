/*
 * Pins the exact JSON line that write_record_json produces for a Record, and checks that the
 * general reader turns such a line back into an equal record. The writer tests start from a known
 * or filled record, change some fields and compare text, mostly through json_of, which hands the
 * writer an empty string. Further tests cover the lookup of outcomes and triggers by name, with
 * the wording of the errors, and the conversion of clock times to whole Unix seconds.
 */
#include "audit/record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "audit/example_record.h"
#include "audit/record_json.h"
#include "audit/unix_time.h"

namespace pm {
namespace {

using test::example_record;

std::string json_of(const Record& r) {
  std::string out;
  write_record_json(r, out);
  return out;
}

TEST(RecordJson, WritesTheCompactLine) {
  EXPECT_EQ(json_of(example_record()),
            R"({"unix_seconds":5,"run":4,"book":3,"rule":"edge.next-tab","step":1,)"
            R"("action":"next_tab","trigger":"palette","outcome":"verified","dispatch_us":183,)"
            R"("elapsed_us":412})");

  Record r = example_record();
  // The maximum lies far above 2^53, so a writer that passed numbers through a double would print
  // other digits.
  constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
  r.unix_seconds = 0;
  r.run = MAX;
  r.book = MAX;
  r.step = 10;
  r.action = Action::edit_path;
  r.trigger = TriggerKind::Shortcut;
  r.outcome = Outcome::failed;
  // An empty optional keeps its key and is written as null, while the plain zero in elapsed_us is
  // written as 0.
  r.dispatch_us.reset();
  r.elapsed_us = 0;
  EXPECT_EQ(json_of(r),
            R"({"unix_seconds":0,"run":18446744073709551615,"book":18446744073709551615,)"
            R"("rule":"edge.next-tab","step":10,"action":"edit_path","trigger":"shortcut",)"
            R"("outcome":"failed","dispatch_us":null,"elapsed_us":0})");
}

TEST(RecordJson, AppendsToWhatIsThere) {
  std::string out = "x";
  write_record_json(example_record(), out);
  EXPECT_EQ(out, "x" + json_of(example_record()));
}

TEST(RecordJson, EscapesOnlyWhatJsonRequires) {
  struct Case {
    std::string rule;
    std::string_view written;
  };
  // The row of three control bytes passes its length, because its first byte is NUL and a plain
  // literal would give an empty rule.
  const Case cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x1b[", R"("\u001b[")"},
      // DEL, a slash and non-ASCII text are written as they are.
      {"\x7f/\xC3\xA9\xE2\x82\xAC", "\"\x7f/\xC3\xA9\xE2\x82\xAC\""},
      {"", R"("")"},
      // The longest form a text can take: every byte six.
      {std::string(300, '\x01'),
       [] {
         // Static, because the returned view must outlive the lambda. The text holds 300 * 6
         // characters and two quotes, 1802 in all.
         static const std::string all = [] {
           std::string s = "\"";
           for (int i = 0; i < 300; ++i) s += "\\u0001";
           return s + "\"";
         }();
         return std::string_view(all);
       }()},
  };
  for (const Case& c : cases) {
    Record r = example_record();
    r.rule = c.rule;
    const std::string line = json_of(r);
    // Searching with the key in front and the next key behind pins both ends of the written text,
    // so extra or lost characters fail.
    const std::string expected = std::string(R"("rule":)") + std::string(c.written) + ",\"step\"";
    EXPECT_NE(line.find(expected), std::string::npos) << line;
  }
}

// Every name at the widest numbers: the line is whole, whatever its length, and reads back.
TEST(RecordJson, EveryNameAtTheWidestNumbersReadsBack) {
  constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t a = 0; a < ACTION_COUNT; ++a) {
    for (std::size_t o = 0; o < OUTCOME_NAMES.size(); ++o) {
      for (std::size_t t = 0; t < TRIGGER_KIND_NAMES.size(); ++t) {
        Record r;
        r.unix_seconds = r.run = r.book = r.step = r.elapsed_us = MAX;
        r.dispatch_us = MAX;
        // Each quote is escaped to two characters, so these 48 bytes take 96 in the line.
        r.rule = std::string(48, '"');
        r.action = static_cast<Action>(a);
        r.outcome = static_cast<Outcome>(o);
        r.trigger = static_cast<TriggerKind>(t);
        std::string line = "prefix";
        write_record_json(r, line);
        ASSERT_TRUE(line.starts_with("prefix{\"unix_seconds\":18446744073709551615,")) << line;
        ASSERT_TRUE(line.ends_with(",\"elapsed_us\":18446744073709551615}")) << line;
        // Skips the six characters of "prefix", which are not JSON.
        const auto back = read_record_json_general(std::string_view(line).substr(6));
        ASSERT_TRUE(back.has_value()) << line;
        EXPECT_EQ(*back, r);
      }
    }
  }
}

TEST(RecordNames, OutcomeAndTriggerByExactName) {
  for (std::size_t i = 0; i < OUTCOME_NAMES.size(); ++i) {
    auto o = outcome_from_name(OUTCOME_NAMES[i]);
    ASSERT_TRUE(o.has_value()) << OUTCOME_NAMES[i];
    // The position in the name table must equal the enumerator's value; the casts in the test
    // above rely on the same order.
    EXPECT_EQ(static_cast<std::size_t>(*o), i);
  }
  EXPECT_EQ(outcome_from_name("Blocked").error(),
            "unknown variant `Blocked`, expected one of `verified`, `unverified`, `blocked`, "
            "`cancelled`, `failed`");
  EXPECT_FALSE(outcome_from_name("").has_value());
  EXPECT_FALSE(outcome_from_name("verified ").has_value());

  EXPECT_EQ(trigger_kind_from_name("palette"), TriggerKind::Palette);
  EXPECT_EQ(trigger_kind_from_name("shortcut"), TriggerKind::Shortcut);
  EXPECT_EQ(trigger_kind_from_name("Shortcut").error(),
            "unknown variant `Shortcut`, expected one of `palette`, `shortcut`");
}

TEST(UnixTime, WholeSecondsSince1970AndZeroBefore) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  EXPECT_EQ(unix_seconds_at(epoch), 0u);
  EXPECT_EQ(unix_seconds_at(epoch - microseconds(1)), 0u);
  // A year before the epoch is a negative count, which would become a huge number if it were cast
  // to unsigned without a clamp.
  EXPECT_EQ(unix_seconds_at(epoch - hours(24 * 365)), 0u);
  EXPECT_EQ(unix_seconds_at(epoch + milliseconds(1999)), 1u);
  EXPECT_EQ(unix_seconds_at(epoch + seconds(1'700'000'000) + microseconds(999'999)),
            1'700'000'000u);
  const auto now = now_unix_seconds();
  EXPECT_GE(now, 1'700'000'000u);  // the clock reads a real date, not 0 or a tick count
  EXPECT_LE(now, unix_seconds_at(system_clock::now()));
}

}  // namespace
}  // namespace pm
