/*
 * Runs whole reload passes against a FakeShell, each test starting with IN_FORCE loaded,
 * registered and on disk. A pass compares the file's stamp, reads and compiles the text, asks
 * about new bindings and then about exclusions, registers the shortcuts, saves last-good.yaml,
 * sends the executor a job and updates the tray and status. UiState carries the stamp, rulebook,
 * hotkey ids and last error from one pass to the next, so the order of passes within a test
 * matters. Failures up to and including the save must leave the old state in place, which
 * expect_in_force_kept checks.
 */
#include "shell/reload/rulebook_reload.h"

#include <gtest/gtest.h>

#include <format>
#include <string>
#include <vector>

#include "shell/fake_shell.h"
#include "shell/profile.h"
#include "shell/reload/shortcut_registration.h"

namespace pm {
namespace {

using testing::FakeShell;
using testing::Shown;
using testing::TrayShown;

constexpr std::string_view FOLDER = "/profile";
// Answers are queued in shell.answers and used up in the order the questions are asked.
constexpr int YES = 6;
constexpr int NO = 7;

std::string rules_path() { return profile_path(FOLDER, RULES_FILE); }
std::string last_good_path() { return profile_path(FOLDER, LAST_GOOD_FILE); }
std::string last_good_new_path() { return profile_path(FOLDER, LAST_GOOD_NEW_FILE); }

// The id doubles as the trigger, and an empty shortcut leaves that key out. rule("wide",
// "Ctrl+Alt+K") gives "  - {id: wide, trigger: {exact: wide}, action: maximize, shortcut:
// Ctrl+Alt+K}" with a newline, ready for book() to append.
std::string rule(std::string_view id, std::string_view shortcut = {},
                 std::string_view action = "maximize") {
  const std::string keys = shortcut.empty() ? "" : std::format(", shortcut: {}", shortcut);
  return std::format("  - {{id: {0}, trigger: {{exact: {0}}}, action: {1}{2}}}\n", id, action,
                     keys);
}

std::string book(const std::vector<std::string>& rules, std::string_view exclude = {}) {
  std::string text = "version: 1\n";
  if (!exclude.empty()) text += std::format("exclude: {}\n", exclude);
  text += "rules:\n";
  for (const std::string& r : rules) text += r;
  return text;
}

// One bound rule, one unbound rule and two titles: enough for the tests to add or remove a binding
// and to reorder the exclusions without touching anything else.
const std::string IN_FORCE =
    book({rule("wide", "Ctrl+Alt+K"), rule("small", {}, "minimize")}, "{titles: [one, two]}");

// A shell where IN_FORCE is in force, registered as start-up leaves it, and on disk as
// rules.yaml; the first pass has not run yet.
struct Reload : ::testing::Test {
  FakeShell shell;
  StopFlags flags;
  UiState ui;

  void SetUp() override {
    auto loaded = load_rulebook(IN_FORCE);
    ASSERT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error());
    ui.profile_dir = std::string(FOLDER);
    ui.rulebook = *loaded;
    ASSERT_TRUE(register_shortcuts(ui, shell, ui.rulebook->compiled, RegistrationMode::Lenient));
    // ui.rules_stamp stays empty, so the first unforced pass sees a difference and reads the file.
    shell.files[rules_path()] = IN_FORCE;
    // Seeded so that a test can see a successful reload clear it.
    ui.notice = "Ctrl+Space is taken. Using Ctrl+Alt+Space. Edit rules to remap.";
  }

  // Replaces the text alone. Tests that edit again after a pass also reset ui.rules_stamp, so that
  // the next pass examines the file.
  void edit(std::string text) { shell.files[rules_path()] = std::move(text); }
  void pass(bool forced = false) { reload_rulebook(ui, shell, flags, forced); }

  // The rulebooks of the Reload jobs sent, in order.
  [[nodiscard]] std::vector<SharedRulebook> sent() const {
    std::vector<SharedRulebook> books;
    // std::get throws if the job is of another kind, so this also checks that nothing but reload
    // jobs was sent.
    for (const Job& job : shell.jobs) books.push_back(std::get<ReloadJob>(job).rulebook);
    return books;
  }

  // Nothing in force changed: the rulebook, the shortcuts, last-good.yaml, the executor.
  void expect_in_force_kept() {
    EXPECT_EQ(ui.rulebook->text, IN_FORCE);
    // Id 1 stays registered even when no rule has a shortcut; the ids of rule bindings start at
    // 100. IN_FORCE has one binding, hence {1, 100}.
    EXPECT_EQ(shell.registered_ids(), (std::vector<std::int32_t>{1, 100}));
    // The program's own list of ids has to match what the shell holds, or a later reload would
    // release the wrong ones.
    EXPECT_EQ(ui.hotkey_ids, (std::vector<std::int32_t>{1, 100}));
    // Valid only while no reload in the test has succeeded, since a success creates this file.
    EXPECT_FALSE(shell.files.contains(last_good_path()));
    EXPECT_TRUE(shell.jobs.empty());
  }
};

TEST_F(Reload, UnchangedTextOrOnlyByteOrderMarksDoNothing) {
  for (const std::string& text : {IN_FORCE, "\xEF\xBB\xBF\xEF\xBB\xBF" + IN_FORCE}) {
    edit(text);
    ui.rules_stamp.reset();  // saved again with a new time
    // The file matches the rulebook in force again, so the old error no longer applies and has to
    // go, although nothing else is done.
    ui.last_error = "an earlier rejection";
    pass();
    EXPECT_FALSE(ui.last_error.has_value());
    EXPECT_TRUE(shell.asked.empty());
    EXPECT_TRUE(shell.statuses.empty());
    EXPECT_TRUE(shell.unregistered.empty());
    EXPECT_TRUE(shell.writes.empty());
    expect_in_force_kept();
  }
}

TEST_F(Reload, ForcedReloadOfAnUnchangedFileAppliesItAgain) {
  edit("\xEF\xBB\xBF" + IN_FORCE);
  // Stores the stamp and stops at the equal fingerprint. The forced pass after it therefore has to
  // get past both checks, and the single job counted below is its own.
  pass();
  pass(true);
  EXPECT_TRUE(shell.asked.empty());
  // Applying again means releasing both ids and registering them anew, even though the bindings
  // are the same.
  EXPECT_EQ(shell.unregistered, (std::vector<std::int32_t>{1, 100}));
  EXPECT_EQ(shell.registered_ids(), (std::vector<std::int32_t>{1, 100}));
  // The saved copy is the text without its byte-order mark.
  EXPECT_EQ(shell.files.at(last_good_path()), IN_FORCE);
  EXPECT_FALSE(shell.files.contains(last_good_new_path()));
  ASSERT_EQ(sent().size(), 1U);
  EXPECT_EQ(sent()[0], ui.rulebook);
  EXPECT_EQ(shell.trays,
            (std::vector<TrayShown>{{false, u"Pellmoran  |  Rules only  |  Ctrl+Space"}}));
  EXPECT_EQ(ui.notice, "");
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"Loaded 2 rules   /   Ctrl+Space", false}}));
}

TEST_F(Reload, ANewShortcutDeclinedKeepsEverythingAndIsNotAskedAgain) {
  edit(book({rule("wide", "Ctrl+Alt+K"), rule("small", "Ctrl+Alt+M", "minimize")},
            "{titles: [one, two]}"));
  shell.answers = {NO};
  pass();
  ASSERT_EQ(shell.asked.size(), 1U);
  EXPECT_EQ(shell.asked[0].text,
            "Enable these global shortcuts?  (1 of 1)\n\nCtrl+Alt+M   small   minimize\n\nAll "
            "groups must be approved to apply this rulebook.");
  EXPECT_EQ(shell.asked[0].flags, 0x124U);
  // The full reason is kept here, while the status line shows only the short text.
  EXPECT_EQ(ui.last_error, "New bindings were declined. Previous rules remain active.");
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"Edit rejected. See Options for details", true}}));
  EXPECT_TRUE(shell.unregistered.empty());
  expect_in_force_kept();

  pass();  // the stamp was stored: the declined edit waits for the next change
  // Both counts are still one, so the second pass neither asked nor reported again.
  EXPECT_EQ(shell.asked.size(), 1U);
  EXPECT_EQ(shell.statuses.size(), 1U);
}

TEST_F(Reload, ANewShortcutApprovedIsRegisteredSavedAndSent) {
  // `small` gains a shortcut and also moves ahead of `wide`. The move needs no consent, so a
  // single box is expected.
  const std::string edited =
      book({rule("small", "Ctrl+Alt+M", "minimize"), rule("wide", "Ctrl+Alt+K")},
           "{titles: [one, two]}");
  edit("\xEF\xBB\xBF" + edited);
  ui.last_error = "an earlier rejection";
  shell.answers = {YES};
  pass();
  EXPECT_EQ(shell.asked.size(), 1U);
  EXPECT_FALSE(ui.last_error.has_value());
  EXPECT_EQ(ui.rulebook->text, edited);
  // Two bound rules now take 100 and 101, next to the fixed id 1.
  EXPECT_EQ(shell.registered_ids(), (std::vector<std::int32_t>{1, 100, 101}));
  EXPECT_EQ(ui.hotkey_ids, (std::vector<std::int32_t>{1, 100, 101}));
  EXPECT_EQ(shell.files.at(last_good_path()), edited);
  // Written with the flush that keeps last-good.yaml whole through a power loss.
  EXPECT_EQ(shell.writes, (std::vector<std::string>{last_good_new_path()}));
  EXPECT_EQ(shell.flushed, (std::vector<std::string>{last_good_new_path()}));
  ASSERT_EQ(sent().size(), 1U);
  EXPECT_EQ(sent()[0]->text, edited);
  EXPECT_EQ(ui.notice, "");
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"Loaded 2 rules   /   Ctrl+Space", false}}));
}

TEST_F(Reload, NineNewBindingsDeclinedAtTheFirstBox) {
  // This binding is already in force and is not counted. The nine that follow are new and make two
  // boxes, of eight and one.
  std::vector<std::string> rules{rule("wide", "Ctrl+Alt+K")};
  for (int i = 0; i < 9; ++i)
    rules.push_back(rule(std::format("r{}", i), std::format("Ctrl+Alt+{}", i)));
  edit(book(rules, "{titles: [one, two]}"));
  // The YES would answer the second box if it were shown. The first refusal has to end the
  // questions, so it stays unused.
  shell.answers = {NO, YES};
  pass();
  ASSERT_EQ(shell.asked.size(), 1U);
  EXPECT_TRUE(shell.asked[0].text.starts_with("Enable these global shortcuts?  (1 of 2)\n\n"));
  EXPECT_EQ(ui.last_error, "New bindings were declined. Previous rules remain active.");
  expect_in_force_kept();
}

TEST_F(Reload, ExclusionsSwappedAreAskedAfterTheBindings) {
  edit(book({rule("wide", "Ctrl+Alt+K"), rule("more", "Ctrl+Alt+J")}, "{titles: [two, one]}"));
  shell.answers = {YES, NO};
  pass();
  ASSERT_EQ(shell.asked.size(), 2U);
  EXPECT_EQ(shell.asked[1].text,
            "This edit changes your app or window exclusions. Apply the new list?");
  EXPECT_EQ(shell.asked[1].flags, 0x124U);
  // Consent to the bindings is not applied by itself: refusing the exclusions also drops the
  // shortcut approved a moment before.
  EXPECT_EQ(ui.last_error, "Exclusions unchanged. Previous rulebook retained.");
  expect_in_force_kept();
}

TEST_F(Reload, ARemovedShortcutAndAnUnchangedExclusionListAskNothing) {
  // 'One' and ' two' compile to the titles already in force, so only the lost shortcut differs,
  // and giving one up needs no consent.
  edit(book({rule("wide"), rule("small", {}, "minimize")}, "{titles: [One, ' two']}"));
  pass();
  EXPECT_TRUE(shell.asked.empty());
  EXPECT_FALSE(ui.last_error.has_value());
  EXPECT_EQ(shell.registered_ids(), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(sent().size(), 1U);
}

TEST_F(Reload, UnreadableOrInvalidFilesAreRejected) {
  const std::string broken = "version: 1\nrules: [\n";
  // The expected message is taken from the compiler, so the test does not depend on its wording.
  const auto compiler_message = compile_rulebook(broken);
  ASSERT_FALSE(compiler_message.has_value());
  struct Case {
    std::string_view name;
    std::function<void(FakeShell&)> setup;
    std::string error;
  };
  // In the oversized case the '#' run follows the final newline of IN_FORCE and is one long YAML
  // comment, so size is the only reason to refuse it. The locked file still exists and fails on
  // reading, whereas the deleted one is gone from the map.
  for (const Case& c : std::vector<Case>{
           {"a syntax error", [&](FakeShell& s) { s.files[rules_path()] = broken; },
            compiler_message.error()},
           {"over the cap",
            [](FakeShell& s) { s.files[rules_path()] = IN_FORCE + std::string(131072, '#'); },
            "invalid data"},
           {"locked by an editor",
            [](FakeShell& s) { s.read_errors[rules_path()] = testing::access_denied(); },
            testing::access_denied().display()},
           {"deleted", [](FakeShell& s) { s.files.erase(rules_path()); },
            testing::not_found().display()},
       }) {
    FakeShell& s = shell;
    // The cases share one fixture, so statuses, read errors and the file are put back before each
    // setup.
    s.statuses.clear();
    s.read_errors.clear();
    s.files[rules_path()] = IN_FORCE;
    ui.rules_stamp = RulesStamp{1, 1};  // anything the file is not
    c.setup(s);
    pass();
    EXPECT_EQ(ui.last_error, c.error) << c.name;
    EXPECT_EQ(s.statuses, (std::vector<Shown>{{"Edit rejected. See Options for details", true}}))
        << c.name;
    EXPECT_TRUE(s.asked.empty()) << c.name;
    expect_in_force_kept();
  }
  // The deleted file was examined once; while it stays away nothing more happens.
  pass();
  // The pass over the deleted file stored an empty stamp, which equals the look at a file that is
  // still missing.
  EXPECT_EQ(shell.statuses.size(), 1U);
}

TEST_F(Reload, ATakenShortcutFallsBackToTheRulebookInForce) {
  // Another program holds this combo, so registering it fails after the user has already agreed to
  // it.
  shell.held_elsewhere.push_back(*parse_key_combo("Ctrl+Alt+J"));
  edit(book({rule("wide", "Ctrl+Alt+K"), rule("more", "Ctrl+Alt+J")}, "{titles: [one, two]}"));
  shell.answers = {YES};
  pass(true);
  EXPECT_EQ(ui.last_error, "Ctrl+Alt+J is unavailable for more");
  // The first box is the consent question. The second carries the error, because a forced pass
  // reports in a box and leaves the status line alone.
  ASSERT_EQ(shell.asked.size(), 2U);
  EXPECT_EQ(shell.asked[1].text, "Ctrl+Alt+J is unavailable for more");
  EXPECT_EQ(shell.asked[1].flags, 0x30U);
  EXPECT_TRUE(shell.statuses.empty());
  expect_in_force_kept();
}

TEST_F(Reload, AFailedSaveFallsBackToTheRulebookInForce) {
  // The save can fail at two points: writing the new file, or moving it over last-good.yaml. Both
  // must end the same way.
  for (const bool rename_fails : {false, true}) {
    shell.write_errors.clear();
    shell.rename_errors.clear();
    if (rename_fails) {
      shell.rename_errors[last_good_path()] = testing::access_denied();
    } else {
      shell.write_errors[last_good_new_path()] = testing::access_denied();
    }
    ui.rules_stamp.reset();
    // Drops Ctrl+Alt+K, so no question comes up, and id 100 in the check below shows that the old
    // binding is back after the failed save.
    edit(book({rule("wide"), rule("small", {}, "minimize")}, "{titles: [one, two]}"));
    pass();
    EXPECT_EQ(ui.last_error, "Cannot save verified rulebook") << rename_fails;
    expect_in_force_kept();
  }
}

TEST_F(Reload, AGoneExecutorKeepsTheNewRulebookInForce) {
  const std::string edited =
      book({rule("wide"), rule("small", {}, "minimize")}, "{titles: [one, two]}");
  edit(edited);
  // Sending the job is the step that fails, after the shortcuts are registered and last-good.yaml
  // is saved. Nothing is rolled back then: the new rulebook stays in force and the tray is not
  // updated.
  shell.executor_ended = true;
  pass();
  EXPECT_EQ(ui.last_error, "Executor unavailable");
  EXPECT_EQ(ui.rulebook->text, edited);
  EXPECT_EQ(shell.files.at(last_good_path()), edited);
  EXPECT_EQ(shell.registered_ids(), (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(shell.trays.empty());
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"Edit rejected. See Options for details", true}}));
}

TEST_F(Reload, WaitsForACommandAndTheOpenPalette) {
  edit(book({rule("wide")}));
  // Force does not get past either condition, so each is tried both ways.
  for (const bool forced : {false, true}) {
    flags.command_running.set();
    pass(forced);
    flags.command_running.clear();
    shell.visible = true;
    pass(forced);
    shell.visible = false;
  }
  // A waiting pass must not record the stamp. If it did, the edit would look unchanged once the
  // palette closed and would not be picked up.
  EXPECT_FALSE(ui.rules_stamp.has_value());
  EXPECT_TRUE(shell.reads.empty());
  expect_in_force_kept();
  shell.answers = {YES};  // all exclusions removed
  // With both conditions gone, the same edit is examined and applied without being saved again.
  pass();
  EXPECT_TRUE(ui.rules_stamp.has_value());
  EXPECT_EQ(ui.rulebook->text, book({rule("wide")}));
}

}  // namespace
}  // namespace pm
