// Real files in a fresh temporary folder, on both targets (the Windows build runs under Wine).
#include "base/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace pm {
namespace {

namespace fs = std::filesystem;

// Must stay even: the table below fills it exactly with CAP / 2 two-byte characters.
constexpr std::size_t CAP = 131072;
constexpr std::string_view NOT_UTF8 = "stream did not contain valid UTF-8";
#ifdef _WIN32
constexpr int ERROR_ACCESS_DENIED_CODE = 5;
#endif

// Gives the path as UTF-8 bytes in a plain string on both targets, whatever encoding the system
// uses for its native paths.
std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

// Gives each test a folder of its own, so that names such as history.jsonl can be reused from test
// to test and a directory listing shows nothing but the test's own files.
class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number keeps apart repeated or simultaneous runs of the same test, which would
    // otherwise share a folder.
    dir_ =
        fs::temp_directory_path() /
        ("pm-file-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(dir_, ignored);
  }

  std::string path(std::string_view name) const {
    // Going through char8_t makes the path constructor read the bytes as UTF-8; on Windows a plain
    // char string would be taken in the active code page instead.
    return utf8_of(dir_ / fs::path(std::u8string(name.begin(), name.end())));
  }
  // Written and read back with the standard library, independently of the module under test.
  void put(std::string_view name, std::string_view bytes) const {
    // Binary mode keeps Windows from turning \n into \r\n, which would shift the sizes that the
    // cap cases depend on.
    std::ofstream out(fs::path(dir_) / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(out.good());
  }
  std::string get(std::string_view name) const {
    // A file that cannot be opened yields an empty string, so get() alone cannot tell a missing
    // file from an empty one.
    std::ifstream in(fs::path(dir_) / std::string(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  fs::path dir_;
};

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST_F(FileTest, ReadTextCappedAcceptsOrRefusesByUtf8ThenSize) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t cap;
    std::string_view refusal;  // empty: the bytes come back unchanged
  };
  // The three-byte euro sign shows the order of the checks. With cap 2, three bytes are looked at,
  // the character is whole and only the size is refused; with cap 1, two bytes are looked at, the
  // character is cut and the UTF-8 message comes first.
  const Case cases[] = {
      {"empty", "", CAP, {}},
      {"exactly the cap, multi-byte", repeat("\xC3\xA9", CAP / 2), CAP, {}},
      {"one byte over", repeat("a", CAP + 1), CAP, "invalid data"},
      // The first cap + 1 bytes end inside a character: the UTF-8 message wins.
      {"over, cut in a character", repeat("a", CAP) + "\xC3\xA9", CAP, NOT_UTF8},
      // Bad bytes beyond cap + 1 are never read.
      {"over, bad bytes later", repeat("a", CAP + 1) + "\xFF" + repeat("b", 1 << 20), CAP,
       "invalid data"},
      {"UTF-16 with its mark", std::string("\xFF\xFEr\0u\0", 6), CAP, NOT_UTF8},
      {"Latin-1", "caf\xE9", CAP, NOT_UTF8},
      {"NUL bytes", std::string("\0a\0\0", 4), CAP, {}},
      {"mark and CRLF kept", "\xEF\xBB\xBFversion: 1\r\n", CAP, {}},
      {"cap 0, empty", "", 0, {}},
      {"cap 0, one byte", "a", 0, "invalid data"},
      {"cap 3, one 3-byte character", "\xE2\x82\xAC", 3, {}},
      {"cap 2, complete character over", "\xE2\x82\xAC", 2, "invalid data"},
      {"cap 1, character cut", "\xE2\x82\xAC", 1, NOT_UTF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("f.yaml", c.bytes);
    const auto got = read_text_capped(path("f.yaml"), c.cap);
    if (c.refusal.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().display();
      EXPECT_EQ(*got, c.bytes);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().kind, IoErrorKind::InvalidData);
      EXPECT_EQ(got.error().display(), c.refusal);
    }
  }
}

#ifndef _WIN32
TEST_F(FileTest, ReadTextCappedStopsOnAnEndlessFile) {
  // The device never reports an end, and its NUL bytes are valid UTF-8, so the read can end only
  // by stopping just past the cap and refusing the size.
  const auto got = read_text_capped("/dev/zero", 4096);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().display(), "invalid data");
}
#endif

TEST_F(FileTest, MissingFileIsTheSystemErrorWithItsCode) {
  const auto got = read_text_capped(path("absent.yaml"), CAP);
  ASSERT_FALSE(got.has_value());
  const IoError& e = got.error();
  EXPECT_EQ(e.kind, IoErrorKind::Os);
  EXPECT_EQ(e.os_code, 2);  // ENOENT and ERROR_FILE_NOT_FOUND alike
  EXPECT_TRUE(e.is_not_found());
  const std::string text = e.display();
  const std::string_view suffix = " (os error 2)";
  // Also guards the subtraction below, which would wrap around for a text shorter than the suffix,
  // and demands some message in front of the code.
  ASSERT_GT(text.size(), suffix.size());
  EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
  // The system's message leads, without the line break that Windows ends it with.
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text[0], ' ');
#ifndef _WIN32
  EXPECT_EQ(text, "No such file or directory (os error 2)");
#endif

  const auto in_missing_folder = read_text_capped(path("no-such-folder/rules.yaml"), CAP);
  ASSERT_FALSE(in_missing_folder.has_value());
  EXPECT_TRUE(in_missing_folder.error().is_not_found()) << in_missing_folder.error().display();

  // A path through a file is missing too (ENOTDIR natively, error 3 on Windows).
  ASSERT_TRUE(write_file(path("plain"), "x"));
  const auto under_a_file = read_text_capped(path("plain/rules.yaml"), CAP);
  ASSERT_FALSE(under_a_file.has_value());
  EXPECT_TRUE(under_a_file.error().is_not_found()) << under_a_file.error().display();
  // error_or supplies a default error if the call succeeds, because calling error() on a result
  // that holds a value is undefined.
  EXPECT_TRUE(file_stat(path("plain/rules.yaml")).error_or({}).is_not_found());
}

TEST_F(FileTest, AFolderIsNotReadAsText) {
  // POSIX systems let a folder be opened for reading and fail at the read itself, so an error from
  // that later step must be reported as a system error too.
  const auto got = read_text_capped(utf8_of(dir_), CAP);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, IoErrorKind::Os);
  EXPECT_FALSE(got.error().is_not_found());
}

TEST_F(FileTest, ReadsWhileWritersHoldTheFileOpen) {
  auto first = File::open_append(path("history.jsonl"));
  ASSERT_TRUE(first.has_value()) << first.error().display();
  ASSERT_TRUE(first->write_all("one\n"));
  // The appender is neither flushed nor closed at this point, so write_all must already have
  // handed its bytes to the system. The "?" makes a failed read show up as a plain mismatch.
  ASSERT_EQ(read_text_capped(path("history.jsonl"), CAP).value_or("?"), "one\n");

  // A second appender, then the first again: every line lands at the end.
  auto second = File::open_append(path("history.jsonl"));
  ASSERT_TRUE(second.has_value()) << second.error().display();
  ASSERT_TRUE(second->write_all("two\n"));
  // This handle last wrote up to offset 4. If it kept its own position instead of appending,
  // "three" would land on top of "two".
  ASSERT_TRUE(first->write_all("three\n"));
  ASSERT_TRUE(first->flush());
  EXPECT_EQ(read_text_capped(path("history.jsonl"), CAP).value_or("?"), "one\ntwo\nthree\n");

  // A reader of its own beside the writers, reading in pieces.
  auto reader = File::open_read(path("history.jsonl"));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();
  char piece[5] = {};
  ASSERT_EQ(reader->read(piece).value_or(0), 5u);
  EXPECT_EQ(std::string_view(piece, 5), "one\nt");

  auto fresh = File::create(path("history.new"));
  ASSERT_TRUE(fresh.has_value()) << fresh.error().display();
  ASSERT_TRUE(fresh->write_all("kept\n"));
  // The new file is read while its creator still holds it open, which on Windows works only if
  // both sides agree to share it.
  EXPECT_EQ(read_text_capped(path("history.new"), CAP).value_or("?"), "kept\n");
}

TEST_F(FileTest, RenamesAFileThatAReaderHoldsOpen) {
  put("history.new", "kept\n");
  put("history.jsonl", "old\n");
  auto reader = File::open_read(path("history.new"));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();

  const auto moved = rename_replace(path("history.new"), path("history.jsonl"));
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  EXPECT_EQ(get("history.jsonl"), "kept\n");
  EXPECT_TRUE(file_stat(path("history.new")).error_or({}).is_not_found());
  char buffer[16] = {};
  // The open handle follows the file and not its name, so the five bytes of "kept\n" can still be
  // read after the move.
  EXPECT_EQ(reader->read(buffer).value_or(0), 5u);
}

TEST_F(FileTest, RenamesOverAFileThatAReaderHoldsOpen) {
  put("last-good.yaml", "old text\n");
  put("last-good.new", "new text\n");
  auto reader = File::open_read(path("last-good.yaml"));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();

  // Not const, because the Windows branch tries the rename a second time and stores the new result
  // here.
  auto moved = rename_replace(path("last-good.new"), path("last-good.yaml"));
#ifdef _WIN32
  // Replacing a target that is still open needs the POSIX rename of Windows 10; without it
  // (Wine, FAT) the system refuses, and then nothing may have changed until the reader is gone.
  if (!moved.has_value()) {
    EXPECT_EQ(moved.error().os_code, ERROR_ACCESS_DENIED_CODE) << moved.error().display();
    EXPECT_EQ(get("last-good.yaml"), "old text\n");
    EXPECT_EQ(get("last-good.new"), "new text\n");
    // The reader's handle is what blocks the replacement, so it has to go before the second
    // attempt.
    reader->close();
    moved = rename_replace(path("last-good.new"), path("last-good.yaml"));
    ASSERT_TRUE(moved.has_value()) << moved.error().display();
    EXPECT_EQ(get("last-good.yaml"), "new text\n");
    // The reader is closed on this path, so the checks below that read through it cannot run.
    return;
  }
#endif
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  EXPECT_EQ(read_text_capped(path("last-good.yaml"), CAP).value_or("?"), "new text\n");
  EXPECT_TRUE(file_stat(path("last-good.new")).error_or({}).is_not_found());

  // The reader keeps the file it opened.
  char buffer[64] = {};
  // The nine bytes of the old text must come from the replaced file, which lives on without a name
  // until this handle is closed.
  const auto n = reader->read(buffer);
  ASSERT_TRUE(n.has_value()) << n.error().display();
  EXPECT_EQ(std::string_view(buffer, *n), "old text\n");
}

TEST_F(FileTest, RenameOfAMissingFileFailsAndLeavesTheTarget) {
  put("history.jsonl", "journal\n");
  // The source does not exist, so the target must not be deleted or emptied ahead of the move: a
  // failed rename has to leave the journal whole.
  const auto moved = rename_replace(path("history.new"), path("history.jsonl"));
  ASSERT_FALSE(moved.has_value());
  EXPECT_TRUE(moved.error().is_not_found()) << moved.error().display();
  EXPECT_EQ(get("history.jsonl"), "journal\n");
}

TEST_F(FileTest, RemovesAFileThatAReaderHoldsOpen) {
  put("history.jsonl", "journal\n");
  {
    // The inner block closes the reader before the name is looked up again, since Windows may keep
    // a deleted file's name in place until its last handle is gone.
    auto reader = File::open_read(path("history.jsonl"));
    ASSERT_TRUE(reader.has_value()) << reader.error().display();
    const auto removed = remove_file(path("history.jsonl"));
    ASSERT_TRUE(removed.has_value()) << removed.error().display();
  }
  EXPECT_TRUE(file_stat(path("history.jsonl")).error_or({}).is_not_found());
  // Removing a file that is already gone is reported as an error, not passed over as success.
  const auto again = remove_file(path("history.jsonl"));
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(again.error().is_not_found());
}

TEST_F(FileTest, WriteFileCreatesAndTruncates) {
  // The flushing write behaves the same; that the bytes reach the disk before it returns is the
  // system's promise, which no test here can observe.
  using Writer = IoResult<void> (*)(std::string_view, std::string_view);
  // Both functions share one signature and run through the same steps. The second pass finds the
  // file left by the first, so its opening write replaces existing text as well.
  for (const Writer write : {Writer{write_file}, Writer{write_file_flushed}}) {
    ASSERT_TRUE(write(path("rules.yaml"), "a longer first text\n"));
    ASSERT_TRUE(write(path("rules.yaml"), "short\n"));
    EXPECT_EQ(get("rules.yaml"), "short\n");

    const auto st = file_stat(path("rules.yaml"));
    ASSERT_TRUE(st.has_value()) << st.error().display();
    // "short\n" is 6 bytes; a write that did not truncate would leave the 20 bytes of the first
    // text.
    EXPECT_EQ(st->size, 6u);
    EXPECT_FALSE(st->is_directory);
    EXPECT_NE(st->modified, 0u);

    const auto nowhere = write(path("no-such-folder/rules.yaml"), "x");
    ASSERT_FALSE(nowhere.has_value());
    EXPECT_TRUE(nowhere.error().is_not_found()) << nowhere.error().display();
  }
  const auto folder = file_stat(utf8_of(dir_));
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->is_directory);
}

TEST_F(FileTest, NonAsciiNamesReachTheSystemIntact) {
  const std::string_view name =
      "r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s \xE2\x82\xAC \xF0\x9F\x98\x80.yaml";
  ASSERT_TRUE(write_file(path(name), "x: 1\n"));
  // Checked through the standard library as well, because a module that garbled the name the same
  // way when writing and reading would still find its own file.
  EXPECT_TRUE(fs::exists(dir_ / fs::path(std::u8string(name.begin(), name.end()))));
  EXPECT_EQ(read_text_capped(path(name), CAP).value_or("?"), "x: 1\n");
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // The listing shows the name as the system stored it, and the count below rules out a second
    // file under a garbled name.
    EXPECT_EQ(utf8_of(entry.path().filename()), name);
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(FileTest, RefusesPathsWithANul) {
  put("a", "text");
  // The length is given because the literal would otherwise end at its leading NUL. Taken as a C
  // string, this path would stop right there and mean the existing file "a".
  const std::string cut = path("a") + std::string("\0.bak", 5);
  // transform drops the value of calls that return one, so that all of them fit the same function
  // type and run through one loop.
  const std::function<IoResult<void>()> calls[] = {
      [&] { return read_text_capped(cut, CAP).transform([](auto&&) {}); },
      [&] { return File::open_append(cut).transform([](auto&&) {}); },
      [&] { return write_file(cut, "x"); },
      [&] { return write_file_flushed(cut, "x"); },
      [&] { return rename_replace(cut, path("b")); },
      [&] { return rename_replace(path("a"), cut); },
      [&] { return remove_file(cut); },
      [&] { return file_stat(cut).transform([](auto&&) {}); },
  };
  for (const auto& call : calls) {
    const auto got = call();
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::InvalidInput);
    EXPECT_EQ(got.error().display(), "file name contained an unexpected NUL byte");
  }
  // A call that had cut the path at the NUL would have overwritten, moved or removed this file.
  EXPECT_EQ(get("a"), "text");
}

}  // namespace
}  // namespace pm
