/*
 * Runs the profile functions against a FakeShell, whose `files` map stands in for the disk: a test
 * seeds files and per-path errors, makes the call, then checks the result along with the recorded
 * writes, flushes, reads and removals. Path building needs no shell and is tested first. The
 * first-run tests follow the starter as it is written to rules.new and moved to rules.yaml, and
 * the start-up tests follow the choice between last-good.yaml and the starter.
 */
#include "shell/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rules/rulebook.h"
#include "shell/fake_shell.h"

namespace pm {
namespace {

using testing::FakeShell;

const std::string FOLDER = "profile";
// Initialized at run time in declaration order, so FOLDER has to stay above this line and the
// other paths built from it.
const std::string RULES = profile_path(FOLDER, "rules.yaml");
const std::string LAST_GOOD = profile_path(FOLDER, "last-good.yaml");

const std::string BOM = "\xEF\xBB\xBF";
// Compiles, and differs from the starter, so comparing texts shows which of the two a call kept.
const std::string OTHER_BOOK =
    "version: 1\nrules:\n  - {id: mine, trigger: {exact: mine}, action: maximize}\n";

TEST(Profile, FolderUnderTheLocalApplicationData) {
  EXPECT_EQ(profile_folder(std::nullopt), std::unexpected(std::string("Missing local profile")));
#ifdef _WIN32
  EXPECT_EQ(profile_folder("C:\\Users\\u\\AppData\\Local"),
            "C:\\Users\\u\\AppData\\Local\\Pellmoran");
  // A trailing separator is not doubled, and separators already in the value stay as they are.
  // Only a missing one is added, as a backslash: "c:/x" further down becomes "c:/x\Pellmoran".
  EXPECT_EQ(profile_folder("C:\\Local\\"), "C:\\Local\\Pellmoran");
  EXPECT_EQ(profile_folder("C:/Local/"), "C:/Local/Pellmoran");
  EXPECT_EQ(profile_path("C:\\p", "rules.yaml"), "C:\\p\\rules.yaml");
#else
  EXPECT_EQ(profile_folder("/home/u/.local"), "/home/u/.local/Pellmoran");
  EXPECT_EQ(profile_folder("/home/u/.local/"), "/home/u/.local/Pellmoran");
  EXPECT_EQ(profile_path("/p", "rules.yaml"), "/p/rules.yaml");
#endif
  // An empty or relative value would put the profile under whatever folder the program was
  // started from: it counts as no value at all.
  const std::unexpected<std::string> missing(std::string("Missing local profile"));
  // These count as relative on both platforms: none starts with a slash, and a drive without a
  // separator after its colon is not absolute on Windows either.
  for (const std::string_view value :
       {"", " ", "Local", "Pellmoran", ".", "..\\Local", "./Local", "C:", "C:Local"}) {
    EXPECT_EQ(profile_folder(value), missing) << value;
  }
#ifdef _WIN32
  // Relative to the current drive's root, or to the current folder of drive C.
  for (const std::string_view value : {"\\Local", "/Local", "C:Local\\x", "1:\\x"}) {
    // "1:\x" has the shape of a drive path, but a digit is no drive letter.
    EXPECT_EQ(profile_folder(value), missing) << value;
  }
  // A network share is absolute without having a drive letter, so it is accepted.
  EXPECT_EQ(profile_folder("\\\\server\\share"), "\\\\server\\share\\Pellmoran");
  EXPECT_EQ(profile_folder("c:/x"), "c:/x\\Pellmoran");
#else
  // Here the trailing separator is the whole value; the result must not become "//Pellmoran".
  EXPECT_EQ(profile_folder("/"), "/Pellmoran");
#endif
}

// The starter is written here before the move. In the error maps this path makes the write fail,
// while RULES, the destination, makes the move fail.
const std::string RULES_NEW = profile_path(FOLDER, "rules.new");

TEST(FirstRun, AnEmptyProfileGetsTheStarterByteForByte) {
  FakeShell shell;
  ASSERT_TRUE(write_first_run_rulebook(shell, FOLDER).has_value());
  // A count of one also shows that rules.new is gone after the move.
  ASSERT_EQ(shell.files.size(), 1U);
  EXPECT_EQ(shell.files.at(RULES), STARTER_RULEBOOK);
  // The line above compares the file with the constant itself, so it would pass after a change to
  // the constant. The byte count catches a change of length, such as CRLF line ends, and has to be
  // updated with the starter.
  EXPECT_EQ(shell.files.at(RULES).size(), 3086U);
  // Written aside with a flush, never straight into rules.yaml.
  EXPECT_EQ(shell.flushed, std::vector<std::string>{RULES_NEW});
  EXPECT_EQ(shell.writes, std::vector<std::string>{RULES_NEW});
}

TEST(FirstRun, AnExistingOrUnexaminableRulebookIsNeverWritten) {
  for (const bool unexaminable : {false, true}) {
    FakeShell shell;
    shell.files[RULES] = OTHER_BOOK;
    if (unexaminable) shell.stat_errors[RULES] = testing::access_denied();
    ASSERT_TRUE(write_first_run_rulebook(shell, FOLDER).has_value());
    EXPECT_TRUE(shell.writes.empty()) << unexaminable;
    EXPECT_EQ(shell.files.at(RULES), OTHER_BOOK);
  }
  // A look refused for any reason but absence writes nothing, whether or not the file is there.
  FakeShell shell;
  // The map holds no rulebook here, so a plain look would report absence and the starter would be
  // written. The injected error alone prevents that.
  shell.stat_errors[RULES] = testing::access_denied();
  ASSERT_TRUE(write_first_run_rulebook(shell, FOLDER).has_value());
  EXPECT_TRUE(shell.writes.empty());
}

TEST(FirstRun, ARulebookMadeAfterTheLookIsTheUsersAndStays) {
  FakeShell shell;
  // The hook runs once rules.new is written, which puts a user's file at the destination between
  // the look and the move. The call still reports success, because a rulebook exists.
  shell.after_write = [&](std::string_view) { shell.files[RULES] = OTHER_BOOK; };
  ASSERT_TRUE(write_first_run_rulebook(shell, FOLDER).has_value());
  EXPECT_EQ(shell.files.at(RULES), OTHER_BOOK);
  // The starter's copy does not linger beside it.
  EXPECT_FALSE(shell.files.contains(RULES_NEW));
  EXPECT_EQ(shell.files.size(), 1U);
}

TEST(FirstRun, AFailureIsTheSystemsTextAndLeavesNoRulebook) {
  const IoError denied = testing::access_denied();
  struct Case {
    std::string_view name;
    std::function<void(FakeShell&)> fail;
  };
  for (const Case& c : std::vector<Case>{
           {"the write", [&](FakeShell& s) { s.write_errors[RULES_NEW] = denied; }},
           {"the write, over half a text left by an earlier start",
            [&](FakeShell& s) {
              // The first 100 bytes of the starter, as an interrupted write could leave them. The
              // write fails here too, so the empty `files` below shows that older leftovers are
              // removed as well.
              s.files[RULES_NEW] = std::string(STARTER_RULEBOOK.substr(0, 100));
              s.write_errors[RULES_NEW] = denied;
            }},
           {"the move", [&](FakeShell& s) { s.rename_errors[RULES] = denied; }},
       }) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    c.fail(shell);
    const auto written = write_first_run_rulebook(shell, FOLDER);
    ASSERT_FALSE(written.has_value());
    // Each case fills one of the two maps, so a non-empty write_errors means the write was the
    // step that failed.
    const IoError& cause = shell.write_errors.empty() ? shell.rename_errors.at(RULES)
                                                      : shell.write_errors.at(RULES_NEW);
    EXPECT_EQ(written.error(), cause.display());
    EXPECT_TRUE(written.error().ends_with(" (os error " + std::to_string(cause.os_code) + ")"))
        << written.error();
    // Nothing is left that a later start would take for the user's rulebook.
    EXPECT_TRUE(shell.files.empty());
    EXPECT_EQ(shell.removed, std::vector<std::string>{RULES_NEW});

    // The next start tries again and succeeds.
    shell.write_errors.clear();
    shell.rename_errors.clear();
    shell.after_write = nullptr;
    ASSERT_TRUE(write_first_run_rulebook(shell, FOLDER).has_value());
    EXPECT_EQ(shell.files.at(RULES), STARTER_RULEBOOK);
  }
}

struct StartCase {
  std::string_view name;
  std::optional<std::string> last_good;  // none: no such file
  // Set together with last_good when the file exists but cannot be read.
  std::optional<IoError> read_error;
  // The text expected in force; empty for the starter.
  std::string in_force;
};

TEST(RulebookAtStart, LastGoodWhenItReadsAndCompilesElseTheStarter) {
  // The run of x's sits in a YAML comment, so the text would be valid at a normal size and is
  // refused for its length alone.
  const std::string too_long = OTHER_BOOK + "#" + std::string(RULEBOOK_MAX_BYTES, 'x') + "\n";
  for (const StartCase& c : std::vector<StartCase>{
           {"no last-good.yaml", std::nullopt, std::nullopt, ""},
           {"a valid last-good.yaml", OTHER_BOOK, std::nullopt, OTHER_BOOK},
           {"byte-order marks are dropped", BOM + BOM + OTHER_BOOK, std::nullopt, OTHER_BOOK},
           {"a corrupt last-good.yaml", "version: 1\nrules: [", std::nullopt, ""},
           {"a last-good.yaml that does not compile", "version: 2\nrules: []\n", std::nullopt, ""},
           {"an unreadable last-good.yaml", OTHER_BOOK, testing::access_denied(), ""},
           {"an oversized last-good.yaml", too_long, std::nullopt, ""},
       }) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    // Broken on purpose: if start-up used rules.yaml, no case could succeed.
    shell.files[RULES] = "not even looked at: [";
    if (c.last_good) shell.files[LAST_GOOD] = *c.last_good;
    if (c.read_error) shell.read_errors[LAST_GOOD] = *c.read_error;

    const auto book = rulebook_at_start(shell, FOLDER);

    ASSERT_TRUE(book.has_value()) << book.error();
    ASSERT_NE(*book, nullptr);
    const std::string_view expected = c.in_force.empty() ? STARTER_RULEBOOK : c.in_force;
    EXPECT_EQ((*book)->text, expected);
    // Compiling the expected text afresh checks that the stored text and the compiled rules beside
    // it belong together.
    EXPECT_EQ((*book)->compiled.fingerprint, compile_rulebook(expected)->fingerprint);
    // Holds for the missing file too: the read is simply attempted, with no look beforehand.
    EXPECT_EQ(shell.reads, std::vector<std::string>{LAST_GOOD});
    EXPECT_TRUE(shell.writes.empty());
    EXPECT_TRUE(shell.statuses.empty());
    EXPECT_TRUE(shell.asked.empty());
  }
}

TEST(RulebookAtStart, AStarterThatDoesNotCompileEndsStartUpEvenWithAGoodLastGood) {
  for (const bool with_last_good : {false, true}) {
    FakeShell shell;
    if (with_last_good) shell.files[LAST_GOOD] = OTHER_BOOK;
    const std::string broken = "version: 2\nrules: []\n";
    // The third argument takes the place of the built-in starter. Its error comes back even when
    // last-good.yaml is usable, so the starter has to be compiled when it is not needed as well.
    const auto book = rulebook_at_start(shell, FOLDER, broken);
    ASSERT_FALSE(book.has_value()) << with_last_good;
    EXPECT_EQ(book.error(), compile_rulebook(broken).error());
  }
}

}  // namespace
}  // namespace pm
