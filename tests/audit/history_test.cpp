// The journal on real files in a fresh temporary folder, on both targets (the Windows build runs
// under Wine, where the share modes are the system's own).
#include "audit/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "audit/record_json.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t T = 1'700'000'000;  // "now" for pruning
constexpr std::uint64_t DAY = 86400;

std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

Record record(std::uint64_t unix_seconds, std::string rule, std::uint64_t step = 1) {
  Record r;
  r.unix_seconds = unix_seconds;
  r.run = unix_seconds * 1'000'000 + 17;
  r.book = 0x1234'5678'9abc'def0;
  r.rule = std::move(rule);
  r.step = step;
  r.action = Action::next_tab;
  r.trigger = TriggerKind::Palette;
  r.outcome = Outcome::verified;
  r.dispatch_us = 183;
  r.elapsed_us = 412;
  return r;
}

std::string line_of(const Record& r) {
  std::string out;
  write_record_json(r, out);
  return out + "\n";
}

class HistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("pm-history-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(random()));
    fs::create_directories(dir_);
    folder_ = utf8_of(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Written and read back with the standard library, independently of the module under test.
  void put(std::string_view bytes, std::string_view name = "history.jsonl") const {
    std::ofstream out(dir_ / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  std::string get(std::string_view name = "history.jsonl") const {
    std::ifstream in(dir_ / std::string(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool exists(std::string_view name) const { return fs::exists(dir_ / std::string(name)); }

  std::vector<Record> load() const {
    auto records = load_history(folder_);
    EXPECT_TRUE(records.has_value()) << records.error().display();
    return records.value_or(std::vector<Record>{});
  }

  fs::path dir_;
  std::string folder_;
};

TEST_F(HistoryTest, PathIsTheFolderJoinedWithTheFileName) {
#ifdef _WIN32
  EXPECT_EQ(history_path("C:\\Users\\a\\Pellmoran"), "C:\\Users\\a\\Pellmoran\\history.jsonl");
  EXPECT_EQ(history_path("C:\\dir\\"), "C:\\dir\\history.jsonl");
  EXPECT_EQ(history_path("C:/dir/"), "C:/dir/history.jsonl");
#else
  EXPECT_EQ(history_path("/home/a/Pellmoran"), "/home/a/Pellmoran/history.jsonl");
  EXPECT_EQ(history_path("/home/a/"), "/home/a/history.jsonl");
#endif
  EXPECT_EQ(history_path(""), "history.jsonl");
}

TEST_F(HistoryTest, AppendsLinesThatLoadBackInOrder) {
  std::vector<Record> written;
  for (std::uint64_t i = 0; i < 300; ++i) {
    Record r = record(T + i, "rule-" + std::to_string(i), i % 3 + 1);
    r.action = static_cast<Action>(i % ACTION_COUNT);
    r.trigger = i % 2 ? TriggerKind::Shortcut : TriggerKind::Palette;
    r.outcome = static_cast<Outcome>(i % OUTCOME_NAMES.size());
    if (i % 5 == 0) r.dispatch_us.reset();
    ASSERT_TRUE(append_history(folder_, r, 7));
    written.push_back(std::move(r));
  }
  // Enough lines to cross many read-buffer boundaries.
  EXPECT_GT(get().size(), 3 * 8192u);
  EXPECT_EQ(load(), written);
  EXPECT_EQ(get().substr(0, line_of(written[0]).size()), line_of(written[0]));
}

TEST_F(HistoryTest, LinesLongerThanTheReadBuffer) {
  const Record big = record(T, std::string(20000, 'x') + "\xC3\xA9");
  put(line_of(record(T, "before")) + line_of(big) + line_of(record(T, "after")));
  const auto records = load();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], big);
  EXPECT_EQ(records[2].rule, "after");
}

TEST_F(HistoryTest, RetentionZeroWritesNothingAndPruneDeletes) {
  ASSERT_TRUE(append_history(folder_, record(T, "a"), 0));
  EXPECT_FALSE(exists("history.jsonl"));

  ASSERT_TRUE(prune_history(folder_, 0));  // nothing to delete is success
  EXPECT_FALSE(exists("history.jsonl"));

  put(line_of(record(T, "a")));
  ASSERT_TRUE(prune_history(folder_, 0));
  EXPECT_FALSE(exists("history.jsonl"));
  EXPECT_FALSE(exists("history.new"));
}

TEST_F(HistoryTest, PruneWithoutAJournalCreatesNothing) {
  ASSERT_TRUE(prune_history(folder_, 7));
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_FALSE(exists("history.jsonl"));
  EXPECT_FALSE(exists("history.new"));
  EXPECT_TRUE(load().empty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(HistoryTest, PruneCutoffIsRetentionDaysBeforeNow) {
  const Record kept = record(T - 7 * DAY, "kept");
  put(line_of(record(T - 7 * DAY - 1, "dropped")) + line_of(kept));
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), line_of(kept));
  EXPECT_FALSE(exists("history.new"));

  // A window reaching back before 1970 keeps everything, and so does a clock before 1970.
  put(line_of(record(0, "epoch")));
  ASSERT_TRUE(prune_history(folder_, 65535, T));
  ASSERT_TRUE(prune_history(folder_, 1, 0));
  EXPECT_EQ(get(), line_of(record(0, "epoch")));
}

TEST_F(HistoryTest, NothingToDropLeavesTheFileByteForByte) {
  const std::string text = "not json\n\n" + line_of(record(T, "a")) +
                           R"({ "unix_seconds" : 1700000000, "run": 1, "book": 2, "rule": "b",)"
                           R"( "step": 1, "action": "maximize", "trigger": "shortcut",)"
                           R"( "outcome": {"failed": null}, "elapsed_us": 9 })"
                           "\r\n";
  put(text);
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), text);
  EXPECT_FALSE(exists("history.new"));
}

TEST_F(HistoryTest, RewriteKeepsReadableRecentRecordsInCanonicalForm) {
  Record spaced = record(T - DAY, "b");
  spaced.action = Action::maximize;
  spaced.trigger = TriggerKind::Shortcut;
  spaced.outcome = Outcome::failed;
  spaced.dispatch_us.reset();
  spaced.elapsed_us = 9;
  put(line_of(record(T, "a")) + "garbage\n" + line_of(record(T - 30 * DAY, "old")) + "\n" +
      R"(  { "unix_seconds" : 1699913600, "run": 1699913600000017, "book": 1311768467463790320,)"
      R"( "rule": "b", "step": 1, "action": {"maximize": null}, "trigger": "shortcut",)"
      R"( "outcome": {"failed": null}, "elapsed_us": 9 })"
      "\r\n" +
      line_of(record(T, "c")));
  // A stale file from an earlier failed rewrite is removed and made anew.
  put(std::string(100000, 'z'), "history.new");

  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), line_of(record(T, "a")) + line_of(spaced) + line_of(record(T, "c")));
  EXPECT_FALSE(exists("history.new"));
}

TEST_F(HistoryTest, ARewriteNeverWritesThroughALinkAtItsName) {
  const std::string text = line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "new"));
  put(text);
  const std::string victim = "the user's own file, longer than the rewrite will be\n";
  put(victim, "victim");
  fs::create_hard_link(dir_ / "victim", dir_ / "history.new");
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), line_of(record(T, "new")));
  EXPECT_EQ(get("victim"), victim);
  EXPECT_FALSE(exists("history.new"));
#ifndef _WIN32
  fs::create_symlink(dir_ / "victim", dir_ / "history.new");
  put(line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "again")));
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), line_of(record(T, "again")));
  EXPECT_EQ(get("victim"), victim);
#endif
}

TEST_F(HistoryTest, FailedRewriteLeavesTheJournal) {
  const std::string text = line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "new"));
  put(text);
  // history.new cannot be created while a folder holds its name.
  fs::create_directory(dir_ / "history.new");
  EXPECT_FALSE(prune_history(folder_, 7, T).has_value());
  EXPECT_EQ(get(), text);
}

TEST_F(HistoryTest, ReadingEndsAtALineThatIsNotUtf8) {
  put(line_of(record(T, "a")) + line_of(record(T, "b")) + "{\"rule\":\"\xFF\"}\n" +
      line_of(record(T, "d")));
  const auto records = load();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].rule, "b");
  auto checked = load_history_checked(folder_);
  ASSERT_TRUE(checked.has_value());
  EXPECT_FALSE(checked->complete);
}

// The rewrite could carry over only what was read; the lines after the point where reading
// stopped must not be lost, so such a journal is left alone.
TEST_F(HistoryTest, PruneLeavesAJournalItCouldNotReadToTheEnd) {
  const std::string text = line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "a")) +
                           "\xC3(\n" + line_of(record(T, "after"));
  put(text);
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), text);
  EXPECT_FALSE(exists("history.new"));

  // Once the bad line is gone the journal prunes as usual.
  put(line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "a")) + line_of(record(T, "after")));
  ASSERT_TRUE(prune_history(folder_, 7, T));
  EXPECT_EQ(get(), line_of(record(T, "a")) + line_of(record(T, "after")));
}

TEST_F(HistoryTest, LineFraming) {
  const std::string a = line_of(record(T, "a"));
  const std::string no_feed = a.substr(0, a.size() - 1);
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rules;
  };
  const Case cases[] = {
      {"last line without a line feed", a + no_feed, {"a", "a"}},
      {"leading blanks", " \t " + a, {"a"}},
      {"trailing blanks", no_feed + " \t\r\n", {"a"}},
      {"carriage return and line feed", no_feed + "\r\n" + a, {"a", "a"}},
      {"byte-order mark skips only its line", "\xEF\xBB\xBF" + a + a, {"a"}},
      {"blank and empty lines", "\n   \n" + a + "\r\n", {"a"}},
      {"a carriage return is a blank", no_feed + "\r\r\n", {"a"}},
      {"a form feed is not", no_feed + "\f\n", {}},
      {"nor is a no-break space", "\xC2\xA0" + a, {}},
      {"a line feed inside is two lines", no_feed.substr(0, 40) + "\n" + no_feed.substr(40), {}},
      {"two records on one line", no_feed + no_feed + "\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    put(c.text);
    std::vector<std::string> rules;
    for (const Record& r : load()) rules.push_back(r.rule);
    EXPECT_EQ(rules, c.rules) << c.name;
  }
}

TEST_F(HistoryTest, LoadWithoutAJournalIsEmpty) {
  EXPECT_TRUE(load().empty());
  const auto nowhere = load_history(utf8_of(dir_ / "no-such-folder"));
  ASSERT_TRUE(nowhere.has_value()) << nowhere.error().display();
  EXPECT_TRUE(nowhere->empty());
  EXPECT_FALSE(exists("history.jsonl"));
  // A file named as the folder: nothing is found under it, on every system alike.
  put("not a folder", "plain");
  const auto under_a_file = load_history(utf8_of(dir_ / "plain"));
  ASSERT_TRUE(under_a_file.has_value()) << under_a_file.error().display();
  EXPECT_TRUE(under_a_file->empty());
}

// A failed append can leave part of a line behind; the next record still gets a line of its own.
TEST_F(HistoryTest, AppendAfterACutLineStartsANewLine) {
  const Record first = record(T, "first");
  const Record second = record(T + 1, "second");
  const std::string cut = line_of(first).substr(0, 20);
  struct Case {
    std::string before;
    std::string after;
  };
  for (const Case& c : {
           Case{"", line_of(second)},
           Case{line_of(first), line_of(first) + line_of(second)},
           Case{line_of(first) + "\r", line_of(first) + "\r\n" + line_of(second)},
           Case{cut, cut + "\n" + line_of(second)},
       }) {
    put(c.before);
    ASSERT_TRUE(append_history(folder_, second, 7));
    EXPECT_EQ(get(), c.after) << c.before;
  }
  // The cut line is skipped as unreadable; the new record reads.
  EXPECT_EQ(load(), std::vector<Record>{second});
}

TEST_F(HistoryTest, AppendIntoAMissingFolderFails) {
  const auto appended = append_history(utf8_of(dir_ / "no-such-folder"), record(T, "a"), 7);
  ASSERT_FALSE(appended.has_value());
  EXPECT_TRUE(appended.error().is_not_found()) << appended.error().display();
}

// A reader and a writer hold the journal at the same time: neither blocks the other.
TEST_F(HistoryTest, ReadsWhileAWriterHoldsTheJournalOpen) {
  ASSERT_TRUE(append_history(folder_, record(T, "a"), 7));
  auto writer = File::open_append(history_path(folder_));
  ASSERT_TRUE(writer.has_value()) << writer.error().display();
  const std::string b = line_of(record(T, "b"));
  ASSERT_TRUE(writer->write_all(b.substr(0, 30)));

  // A line still being written is skipped.
  auto records = load();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(writer->write_all(b.substr(30)));
  ASSERT_TRUE(append_history(folder_, record(T, "c"), 7));
  records = load();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].rule, "b");
  EXPECT_EQ(records[2].rule, "c");
}

TEST_F(HistoryTest, PrunesAndAppendsWhileAReaderHoldsTheJournalOpen) {
  put(line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "a")));
  auto reader = File::open_read(history_path(folder_));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();

  ASSERT_TRUE(append_history(folder_, record(T, "b"), 7));
  auto pruned = prune_history(folder_, 7, T);
#ifdef _WIN32
  // Replacing a file that is still open needs the POSIX rename of Windows 10; where the system
  // lacks it (Wine) the rewrite fails and the journal must be as it was.
  if (!pruned.has_value()) {
    EXPECT_EQ(get(), line_of(record(T - 30 * DAY, "old")) + line_of(record(T, "a")) +
                         line_of(record(T, "b")));
    reader->close();
    pruned = prune_history(folder_, 7, T);
  }
#endif
  ASSERT_TRUE(pruned.has_value()) << pruned.error().display();
  EXPECT_EQ(get(), line_of(record(T, "a")) + line_of(record(T, "b")));
  EXPECT_FALSE(exists("history.new"));

  auto again = File::open_read(history_path(folder_));
  ASSERT_TRUE(again.has_value()) << again.error().display();
  ASSERT_TRUE(prune_history(folder_, 0));
  again->close();
  EXPECT_FALSE(exists("history.jsonl"));
}

// A scripted source: chunks of bytes, then optionally a failure.
struct Script {
  std::vector<std::string> chunks;
  bool fail_at_end = false;
  std::size_t next = 0;

  IoResult<std::size_t> operator()(std::span<char> buffer) {
    if (next == chunks.size()) {
      if (fail_at_end) return std::unexpected(IoError::from_os(5));
      return 0;
    }
    const std::string& chunk = chunks[next++];
    EXPECT_LE(chunk.size(), buffer.size());
    std::copy(chunk.begin(), chunk.end(), buffer.begin());
    return chunk.size();
  }
};

TEST(HistoryLineReader, ARecordSplitAcrossReadsAndAReadFailure) {
  const std::string a = line_of(record(T, "a"));
  Script script{{a.substr(0, 10), a.substr(10) + a.substr(0, 5), a.substr(5)}, false};
  HistoryLineReader whole(std::ref(script));
  EXPECT_EQ(read_history_record(whole).value_or(record(0, "?")).rule, "a");
  EXPECT_EQ(read_history_record(whole).value_or(record(0, "?")).rule, "a");
  EXPECT_FALSE(read_history_record(whole).has_value());
  EXPECT_TRUE(whole.reached_end());

  // A line cut short by a failed read is not read, and the reading did not reach the end.
  Script failing{{a + a.substr(0, a.size() - 1)}, true};
  HistoryLineReader broken(std::ref(failing));
  EXPECT_TRUE(read_history_record(broken).has_value());
  EXPECT_FALSE(read_history_record(broken).has_value());
  EXPECT_FALSE(broken.reached_end());
  EXPECT_FALSE(read_history_record(broken).has_value());
}

}  // namespace
}  // namespace pm
