// Real files in a fresh temporary folder, on both targets (the Windows build runs under Wine).
#include "base/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

namespace pm {
namespace {

namespace fs = std::filesystem;

// An even number, so that CAP / 2 two-byte characters fill it exactly in the table below.
constexpr std::size_t CAP = 131072;
constexpr std::string_view NOT_UTF8 = "stream did not contain valid UTF-8";
#ifdef _WIN32
constexpr int ERROR_ACCESS_DENIED_CODE = 5;
#endif

// Copies the UTF-8 bytes unchanged. On Windows path::string() would go through the narrow encoding
// instead, which can lose characters.
std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

// Gives each test a folder of its own, made before it and removed after it, so that tests can
// reuse the same file names without meeting each other's files.
class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps two runs of the same test apart, and also apart from a folder that
    // an aborted run left behind.
    std::random_device random;
    dir_ =
        fs::temp_directory_path() /
        ("pm-file-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a folder that cannot be removed does not
    // fail a test that passed.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Builds the name from char8_t, so that the library takes the bytes as UTF-8 on Windows too, and
  // returns the full path as the UTF-8 text that the functions under test take.
  std::string path(std::string_view name) const {
    return utf8_of(dir_ / fs::path(std::u8string(name.begin(), name.end())));
  }
  // Written and read back with the standard library, independently of the module under test.
  void put(std::string_view name, std::string_view bytes) const {
    // Binary mode keeps line breaks as given, and opening cuts an existing file to nothing first.
    // The name goes through a narrow string, so the callers use ASCII names here.
    std::ofstream out(fs::path(dir_) / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  // A file that cannot be opened gives an empty string, so comparing the result with non-empty
  // text also proves that the file exists.
  std::string get(std::string_view name) const {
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

// The order of the two checks shows in the last rows. With cap 2, three bytes are read, the
// character is whole and the size is refused. With cap 1, two bytes are read, the character is cut
// and the UTF-8 message comes first.
TEST_F(FileTest, ReadTextCappedAcceptsOrRefusesByUtf8ThenSize) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t cap;
    std::string_view refusal;  // empty: the bytes come back unchanged
  };
  // Rows that contain NUL bytes pass their length, since a plain literal would end at the first
  // NUL.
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
    // The cases share one file name; put truncates, so nothing of a longer earlier case remains.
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
  // This device never reports an end, so a reader that collected the whole file before checking
  // its size would not return. NUL is valid UTF-8, which leaves the size as the reason for the
  // refusal.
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
  ASSERT_GT(text.size(), suffix.size());
  EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
  // The system's message leads, without the line break that Windows ends it with.
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  // A leading space would mean that the system's message is empty and the text starts with the
  // suffix.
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
  // error_or gives a default IoError if the call succeeds. The check therefore relies on a default
  // error not counting as not found.
  EXPECT_TRUE(file_stat(path("plain/rules.yaml")).error_or({}).is_not_found());
}

TEST_F(FileTest, AFolderIsNotReadAsText) {
  // Linux lets a folder be opened for reading and refuses the read itself, so the system's error
  // may come from either step.
  const auto got = read_text_capped(utf8_of(dir_), CAP);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, IoErrorKind::Os);
  EXPECT_FALSE(got.error().is_not_found());
}

TEST_F(FileTest, ReadsWhileWritersHoldTheFileOpen) {
  auto first = File::open_append(path("history.jsonl"));
  ASSERT_TRUE(first.has_value()) << first.error().display();
  ASSERT_TRUE(first->write_all("one\n"));
  // Nothing has been flushed or closed yet, so the written bytes must already have gone to the
  // system and not wait in a buffer of the File.
  ASSERT_EQ(read_text_capped(path("history.jsonl"), CAP).value_or("?"), "one\n");

  // A second appender, then the first again: every line lands at the end.
  auto second = File::open_append(path("history.jsonl"));
  ASSERT_TRUE(second.has_value()) << second.error().display();
  ASSERT_TRUE(second->write_all("two\n"));
  // The first handle last wrote up to offset 4. If it went on from there it would overwrite "two";
  // append mode finds the current end for each write.
  ASSERT_TRUE(first->write_all("three\n"));
  ASSERT_TRUE(first->flush());
  EXPECT_EQ(read_text_capped(path("history.jsonl"), CAP).value_or("?"), "one\ntwo\nthree\n");

  // A reader of its own beside the writers, reading in pieces.
  auto reader = File::open_read(path("history.jsonl"));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();
  char piece[5] = {};
  // Five bytes run past the first line break: the four of "one\n" and the first letter of the next
  // line.
  ASSERT_EQ(reader->read(piece).value_or(0), 5u);
  EXPECT_EQ(std::string_view(piece, 5), "one\nt");

  auto fresh = File::create(path("history.new"));
  ASSERT_TRUE(fresh.has_value()) << fresh.error().display();
  ASSERT_TRUE(fresh->write_all("kept\n"));
  // The new file is read by name while its writer is still open, so File::create must let others
  // read alongside it.
  EXPECT_EQ(read_text_capped(path("history.new"), CAP).value_or("?"), "kept\n");
}

TEST_F(FileTest, RenamesAFileThatAReaderHoldsOpen) {
  put("history.new", "kept\n");
  put("history.jsonl", "old\n");
  // Windows renames an open file only if its handles were opened with delete sharing, so this also
  // tests how open_read opens the file.
  auto reader = File::open_read(path("history.new"));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();

  const auto moved = rename_replace(path("history.new"), path("history.jsonl"));
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  EXPECT_EQ(get("history.jsonl"), "kept\n");
  EXPECT_TRUE(file_stat(path("history.new")).error_or({}).is_not_found());
  char buffer[16] = {};
  // The handle follows the file and not its name, so the five bytes of "kept\n" can still be read
  // after the move.
  EXPECT_EQ(reader->read(buffer).value_or(0), 5u);
}

TEST_F(FileTest, RenamesOverAFileThatAReaderHoldsOpen) {
  put("last-good.yaml", "old text\n");
  put("last-good.new", "new text\n");
  auto reader = File::open_read(path("last-good.yaml"));
  ASSERT_TRUE(reader.has_value()) << reader.error().display();

  auto moved = rename_replace(path("last-good.new"), path("last-good.yaml"));
#ifdef _WIN32
  // Replacing a target that is still open needs the POSIX rename of Windows 10; without it
  // (Wine, FAT) the system refuses, and then nothing may have changed until the reader is gone.
  if (!moved.has_value()) {
    EXPECT_EQ(moved.error().os_code, ERROR_ACCESS_DENIED_CODE) << moved.error().display();
    EXPECT_EQ(get("last-good.yaml"), "old text\n");
    EXPECT_EQ(get("last-good.new"), "new text\n");
    // Closing the reader frees the target, so the same rename has no reason left to be refused.
    reader->close();
    moved = rename_replace(path("last-good.new"), path("last-good.yaml"));
    ASSERT_TRUE(moved.has_value()) << moved.error().display();
    EXPECT_EQ(get("last-good.yaml"), "new text\n");
    // The checks below read through the reader, which is closed on this path.
    return;
  }
#endif
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  EXPECT_EQ(read_text_capped(path("last-good.yaml"), CAP).value_or("?"), "new text\n");
  EXPECT_TRUE(file_stat(path("last-good.new")).error_or({}).is_not_found());

  // The reader keeps the file it opened.
  char buffer[64] = {};
  const auto n = reader->read(buffer);
  ASSERT_TRUE(n.has_value()) << n.error().display();
  // The old text comes back although the name now leads to the new file: the replacement swaps the
  // name and does not write into the open file.
  EXPECT_EQ(std::string_view(buffer, *n), "old text\n");
}

TEST_F(FileTest, RenameOfAMissingFileFailsAndLeavesTheTarget) {
  put("history.jsonl", "journal\n");
  const auto moved = rename_replace(path("history.new"), path("history.jsonl"));
  ASSERT_FALSE(moved.has_value());
  EXPECT_TRUE(moved.error().is_not_found()) << moved.error().display();
  // The target must survive a failed rename, which rules out deleting it first to make room.
  EXPECT_EQ(get("history.jsonl"), "journal\n");
}

TEST_F(FileTest, RemovesAFileThatAReaderHoldsOpen) {
  put("history.jsonl", "journal\n");
  {
    // The inner block ends the reader's life before the name is checked, since Windows may keep
    // the name of a deleted file until its last handle is closed.
    auto reader = File::open_read(path("history.jsonl"));
    ASSERT_TRUE(reader.has_value()) << reader.error().display();
    const auto removed = remove_file(path("history.jsonl"));
    ASSERT_TRUE(removed.has_value()) << removed.error().display();
  }
  EXPECT_TRUE(file_stat(path("history.jsonl")).error_or({}).is_not_found());
  const auto again = remove_file(path("history.jsonl"));
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(again.error().is_not_found());
}

TEST_F(FileTest, WriteFileCreatesAndTruncates) {
  // The flushing write behaves the same; that the bytes reach the disk before it returns is the
  // system's promise, which no test here can observe.
  using Writer = IoResult<void> (*)(std::string_view, std::string_view);
  for (const Writer write : {Writer{write_file}, Writer{write_file_flushed}}) {
    ASSERT_TRUE(write(path("rules.yaml"), "a longer first text\n"));
    // The second text is shorter on purpose: 6 bytes over 20. Without truncation the tail of the
    // first would remain, and both the text and the size below would differ.
    ASSERT_TRUE(write(path("rules.yaml"), "short\n"));
    EXPECT_EQ(get("rules.yaml"), "short\n");

    const auto st = file_stat(path("rules.yaml"));
    ASSERT_TRUE(st.has_value()) << st.error().display();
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

// What may already have the name of a replacement file (last-good.new, history.new, rules.new):
// a stale copy, or a link that someone planted to a file of the user's. Whatever it was, the
// write makes a new file of its own there, and the file a link named keeps every byte.
TEST_F(FileTest, AFreshFileNeverWritesThroughWhatHadItsName) {
  // What stands at the target name before the write. The dangling link matters because opening it
  // for creation would make the file it names, which the check on "nowhere" detects.
  enum class Planted : std::uint8_t { Nothing, StaleFile, HardLink, SymbolicLink, DanglingLink };
  struct Case {
    const char* name;
    Planted planted;
  };
  const Case cases[] = {
      {"nothing", Planted::Nothing},
      {"a stale, longer file", Planted::StaleFile},
      {"a hard link to the user's file", Planted::HardLink},
      {"a symbolic link to the user's file", Planted::SymbolicLink},
      {"a symbolic link to no file yet", Planted::DanglingLink},
  };
  // Being longer than "new\n", this text shows a write through a link whether or not the file was
  // cut first.
  const std::string victim_text = "the user's own text, longer than the new one\n";
  using Writer = std::function<IoResult<void>(const std::string&)>;
  // The two ways to a fresh file, which must behave alike: the one-call flushing write, and
  // create_fresh followed by a separate write. The second closes its File when the lambda returns,
  // before the results are read.
  const Writer writers[] = {
      [](const std::string& at) { return write_file_flushed(at, "new\n"); },
      [](const std::string& at) {
        auto file = File::create_fresh(at);
        if (!file) return IoResult<void>(std::unexpected(file.error()));
        return file->write_all("new\n");
      },
  };
  for (const Writer& write : writers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::error_code ignored;
      // Clears what the previous case left. fs::remove deletes a link itself and not the file it
      // names, and a missing name is no error.
      fs::remove(dir_ / "last-good.new", ignored);
      fs::remove(dir_ / "victim", ignored);
      fs::remove(dir_ / "nowhere", ignored);
      put("victim", victim_text);
      const fs::path at = dir_ / "last-good.new";
      // Receives failures from making the links; put reports its own.
      std::error_code planted;
      switch (c.planted) {
        case Planted::Nothing:
          break;
        case Planted::StaleFile:
          put("last-good.new", std::string(5000, 'z'));
          break;
        case Planted::HardLink:
          fs::create_hard_link(dir_ / "victim", at, planted);
          break;
        case Planted::SymbolicLink:
          fs::create_symlink(dir_ / "victim", at, planted);
          break;
        case Planted::DanglingLink:
          fs::create_symlink(dir_ / "nowhere", at, planted);
          break;
      }
#ifdef _WIN32
      // The Windows build of the standard library makes no symbolic links ("not implemented"),
      // and Wine's CreateSymbolicLinkW reports success without making one: only hard links can
      // be planted there.
      if (planted && (c.planted == Planted::SymbolicLink || c.planted == Planted::DanglingLink)) {
        continue;
      }
#endif
      // If nothing had been planted, the case would pass without testing anything.
      ASSERT_FALSE(planted) << planted.message();

      const auto written = write(path("last-good.new"));
      ASSERT_TRUE(written.has_value()) << written.error().display();
      EXPECT_EQ(get("last-good.new"), "new\n");
      EXPECT_FALSE(fs::is_symlink(at));
      // A count of 1 shows that the new file shares no data with the victim; after a write into
      // the hard link it would still be 2.
      EXPECT_EQ(fs::hard_link_count(at), 1U);
      EXPECT_EQ(get("victim"), victim_text);
      EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    }
  }
}

TEST_F(FileTest, AFreshFileFailsWhereTheNameCannotBeFreed) {
  // A folder is not removed to make room, and the failure is the system's.
  fs::create_directory(dir_ / "history.new");
  // The file inside makes the folder non-empty, so a plain removal fails, and its text shows that
  // nothing was cleared recursively.
  put("history.new/inside", "kept");
  const auto over_folder = write_file_flushed(path("history.new"), "x");
  ASSERT_FALSE(over_folder.has_value());
  EXPECT_EQ(over_folder.error().kind, IoErrorKind::Os);
  EXPECT_EQ(get("history.new/inside"), "kept");

  const auto nowhere = File::create_fresh(path("no-such-folder/history.new"));
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_TRUE(nowhere.error().is_not_found()) << nowhere.error().display();
}

TEST_F(FileTest, RenameNoReplaceMovesOnlyToAFreeName) {
  put("rules.new", "starter\n");
  auto moved = rename_no_replace(path("rules.new"), path("rules.yaml"));
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  EXPECT_EQ(get("rules.yaml"), "starter\n");
  EXPECT_TRUE(file_stat(path("rules.new")).error_or({}).is_not_found());

  // Another program's rules.yaml, open in an editor or not, stays as it is, and so does ours.
  for (const bool held_open : {false, true}) {
    SCOPED_TRACE(held_open);
    // Both files are written afresh in each round, because the successful move above took
    // rules.new away.
    put("rules.new", "starter\n");
    put("rules.yaml", "the user's rules\n");
    // Declared outside the if, so that the handle stays open during the rename and closes at the
    // end of the round.
    std::optional<File> editor;
    if (held_open) {
      auto opened = File::open_read(path("rules.yaml"));
      ASSERT_TRUE(opened.has_value()) << opened.error().display();
      editor = std::move(*opened);
    }
    moved = rename_no_replace(path("rules.new"), path("rules.yaml"));
    ASSERT_FALSE(moved.has_value());
    // A taken name must be distinguishable from a missing source, so the two predicates are
    // checked against each other here and in the last case.
    EXPECT_TRUE(moved.error().is_already_exists()) << moved.error().display();
    EXPECT_FALSE(moved.error().is_not_found());
    EXPECT_EQ(get("rules.yaml"), "the user's rules\n");
    EXPECT_EQ(get("rules.new"), "starter\n");
  }

  // A folder of that name is taken too.
  fs::remove(dir_ / "rules.yaml");
  fs::create_directory(dir_ / "rules.yaml");
  moved = rename_no_replace(path("rules.new"), path("rules.yaml"));
  // No particular error is asked for when a folder has the name, just that the move fails and both
  // sides stay as they were.
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(get("rules.new"), "starter\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "rules.yaml"));

  const auto missing = rename_no_replace(path("absent.new"), path("absent.yaml"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is_not_found()) << missing.error().display();
  EXPECT_FALSE(missing.error().is_already_exists());
  // A method that first claimed the target name and then moved the source would leave an empty
  // absent.yaml behind.
  EXPECT_FALSE(fs::exists(dir_ / "absent.yaml"));
}

// Judges the text alone, so no folder is needed. On Windows a path is absolute with one drive
// letter, a colon and a separator, or with two leading separators. "C:x" depends on the drive's
// current folder and "\x" on the current drive, so both are relative.
TEST(FilePaths, AbsolutePaths) {
  struct Case {
    std::string_view path;
    bool absolute;
  };
  const Case cases[] = {
      {"", false},
      {"Pellmoran", false},
      {"./x", false},
      {"..", false},
      {" /x", false},
#ifdef _WIN32
      {"C:\\Users\\u\\AppData\\Local", true},
      {"c:/x", true},
      {"z:\\", true},
      {"\\\\server\\share", true},
      {"//server/share", true},
      {"\\\\?\\C:\\x", true},
      {"C:", false},
      {"C:x", false},
      {"\\x", false},
      {"/x", false},
      {"1:\\x", false},
      {"CC:\\x", false},
#else
      {"/", true}, {"/home/u", true},    {"//x", true},  {"C:\\x", false}, {"~/x", false},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(is_absolute_path(c.path), c.absolute) << c.path;
}

TEST_F(FileTest, NonAsciiNamesReachTheSystemIntact) {
  // Mixes characters of two, three and four UTF-8 bytes. The four-byte one takes two UTF-16 units
  // on Windows, which a conversion unit by unit would break.
  const std::string_view name =
      "r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s \xE2\x82\xAC \xF0\x9F\x98\x80.yaml";
  ASSERT_TRUE(write_file(path(name), "x: 1\n"));
  // Looks the name up through the standard library, because a wrong conversion used for both
  // writing and reading would cancel itself out.
  EXPECT_TRUE(fs::exists(dir_ / fs::path(std::u8string(name.begin(), name.end()))));
  EXPECT_EQ(read_text_capped(path(name), CAP).value_or("?"), "x: 1\n");
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(utf8_of(entry.path().filename()), name);
    ++entries;
  }
  // A second entry would mean that one of the calls had used a different spelling of the name.
  EXPECT_EQ(entries, 1u);
}

TEST_F(FileTest, RefusesPathsWithANul) {
  put("a", "text");
  // Passed on as a C string, this path would end at the NUL and name the existing file "a". The
  // final check that "a" is unchanged catches a call that acted on the shortened name.
  const std::string cut = path("a") + std::string("\0.bak", 5);
  // Calls that return a value drop it through transform, so that one loop can treat them all as
  // IoResult<void>. Each rename appears twice, since both of its paths need the check.
  const std::function<IoResult<void>()> calls[] = {
      [&] { return read_text_capped(cut, CAP).transform([](auto&&) {}); },
      [&] { return File::open_append(cut).transform([](auto&&) {}); },
      [&] { return write_file(cut, "x"); },
      [&] { return write_file_flushed(cut, "x"); },
      [&] { return rename_replace(cut, path("b")); },
      [&] { return rename_replace(path("a"), cut); },
      [&] { return rename_no_replace(cut, path("b")); },
      [&] { return rename_no_replace(path("a"), cut); },
      [&] { return File::create_fresh(cut).transform([](auto&&) {}); },
      [&] { return remove_file(cut); },
      [&] { return file_stat(cut).transform([](auto&&) {}); },
  };
  for (const auto& call : calls) {
    const auto got = call();
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::InvalidInput);
    EXPECT_EQ(got.error().display(), "file name contained an unexpected NUL byte");
  }
  EXPECT_EQ(get("a"), "text");
}

}  // namespace
}  // namespace pm
