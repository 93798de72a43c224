// Capture and confirmation of a target window over a scripted desktop: the order in which the
// refusals apply, what a snapshot holds, and what confirmation compares.
#include "execute/target/target_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/fake_notepad.h"

namespace pm {
namespace {

using test::FakeClock;
using test::FakeDesktop;

using test::NOTEPAD;
using test::NOTEPAD_EDIT;
using test::NOTEPAD_PID;
using test::NOTEPAD_THREAD;

constexpr WindowHandle OTHER_WINDOW = 0x200;
constexpr std::uint64_t NOTEPAD_CREATED = 133'000'000'000'000'000ULL;

SharedExclusions exclusions_of(Exclusions as_read) {
  auto built = build_exclusions(as_read);
  EXPECT_TRUE(built.has_value());
  return built ? *built : nullptr;
}

// Notepad from the system folder in the foreground, with a focused edit control, under a
// rulebook that excludes one app and one title word.
struct Scene {
  // The image path in the case the system may report it in.
  Scene() {
    (void)test::show_notepad(desktop,
                             {"C:\\WINDOWS\\System32\\notepad.exe", NOTEPAD_CREATED, NOTEPAD_EDIT});
  }

  [[nodiscard]] std::expected<TargetWindow, std::string_view> capture(
      WindowHandle w = NOTEPAD) const {
    return capture_target(desktop, w, exclusions);
  }

  [[nodiscard]] TargetWindow captured() const {
    auto t = capture();
    EXPECT_TRUE(t.has_value()) << t.error();
    return t.value_or(TargetWindow{});
  }

  FakeClock clock;
  FakeDesktop desktop{clock};
  SharedExclusions exclusions = exclusions_of({.apps = {"secret.exe"}, .titles = {"private"}});
};

class TargetWindowTest : public ::testing::Test, public Scene {};

TEST_F(TargetWindowTest, SnapshotHoldsWhatWasCaptured) {
  const TargetWindow t = captured();
  EXPECT_EQ(t.title, "notes.txt - Notepad");
  EXPECT_EQ(t.class_name, "Notepad");
  EXPECT_EQ(t.exclusions, exclusions) << "the very exclusions in force, shared";
  EXPECT_EQ(t.hwnd, NOTEPAD);
  EXPECT_EQ(t.process_created, NOTEPAD_CREATED);
  EXPECT_EQ(t.focus_hwnd, NOTEPAD_EDIT);
  EXPECT_EQ(t.pid, NOTEPAD_PID);
  EXPECT_EQ(t.app, AppKind::Notepad) << "System32 in capitals, SystemRoot in mixed case";
}

TEST_F(TargetWindowTest, TextsEndAtTheFirstNulAndTitlesAreBoundedInUnits) {
  desktop.window(NOTEPAD).title = std::string("abc\0def", 7);
  EXPECT_EQ(captured().title, "abc");

  // 2046 units of a character outside the BMP would be 4092 bytes: units are what count.
  std::string title;
  for (int i = 0; i < 1023; ++i) title += "\xF0\x9F\x98\x80";
  desktop.window(NOTEPAD).title = title;
  EXPECT_EQ(captured().title, title);
  desktop.window(NOTEPAD).title = std::string(2046, 't');
  EXPECT_EQ(captured().title.size(), 2046u);
  desktop.window(NOTEPAD).title = std::string(2047, 't');
  EXPECT_EQ(capture().error(), TITLE_UNAVAILABLE);
}

// One way each check can fail, in the order of the checks.
struct Fault {
  std::string_view what;
  std::function<void(FakeDesktop&)> apply;
  std::string_view text;
};

std::vector<Fault> faults_in_check_order() {
  return {
      {"owned by another window", [](FakeDesktop& d) { d.window(NOTEPAD).root_owner = 0x999; },
       SELECT_ACTIVE_WINDOW},
      {"hidden", [](FakeDesktop& d) { d.window(NOTEPAD).visible = false; }, SELECT_ACTIVE_WINDOW},
      {"disabled", [](FakeDesktop& d) { d.window(NOTEPAD).enabled = false; }, SELECT_ACTIVE_WINDOW},
      {"iconic", [](FakeDesktop& d) { d.window(NOTEPAD).iconic = true; }, SELECT_ACTIVE_WINDOW},
      // A modal dialog is refused here, before the menu check could see it.
      {"active owned popup", [](FakeDesktop& d) { d.window(NOTEPAD).last_active_popup = 0x300; },
       SELECT_ACTIVE_WINDOW},
      {"tool window", [](FakeDesktop& d) { d.window(NOTEPAD).ex_style = WS_EX_TOOLWINDOW_BIT; },
       SELECT_ACTIVE_WINDOW},
      {"no-activate window",
       [](FakeDesktop& d) { d.window(NOTEPAD).ex_style = WS_EX_NOACTIVATE_BIT; },
       SELECT_ACTIVE_WINDOW},
      {"no process id", [](FakeDesktop& d) { d.window(NOTEPAD).pid = 0; }, USE_LOCAL_DESKTOP},
      {"our own process", [](FakeDesktop& d) { d.set_own_pid(NOTEPAD_PID); }, USE_LOCAL_DESKTOP},
      {"remote session", [](FakeDesktop& d) { d.set_remote_session(true); }, USE_LOCAL_DESKTOP},
      {"locked desktop", [](FakeDesktop& d) { d.set_input_desktop_name(u"Winlogon"); },
       USE_LOCAL_DESKTOP},
      {"input desktop unreadable", [](FakeDesktop& d) { d.set_input_desktop_name(std::nullopt); },
       USE_LOCAL_DESKTOP},
      {"class unreadable", [](FakeDesktop& d) { d.window(NOTEPAD).class_result = 0; },
       WINDOW_UNAVAILABLE},
      {"dialog class", [](FakeDesktop& d) { d.window(NOTEPAD).class_name = "#32770"; },
       SELECT_APPLICATION},
      {"taskbar class", [](FakeDesktop& d) { d.window(NOTEPAD).class_name = "Shell_TrayWnd"; },
       SELECT_APPLICATION},
      {"elevated", [](FakeDesktop& d) { d.process(NOTEPAD_PID).token_is_elevated = 1; },
       ELEVATED_OR_PROTECTED},
      {"protected (cannot be opened)", [](FakeDesktop& d) { d.remove_process(NOTEPAD_PID); },
       ELEVATED_OR_PROTECTED},
      {"excluded app",
       [](FakeDesktop& d) { d.process(NOTEPAD_PID).image_path = "C:/Tools/SECRET.EXE"; },
       APP_EXCLUDED},
      {"empty title", [](FakeDesktop& d) { d.window(NOTEPAD).title.clear(); }, TITLE_UNAVAILABLE},
      {"title call failed", [](FakeDesktop& d) { d.window(NOTEPAD).title_result = 0; },
       TITLE_UNAVAILABLE},
      {"title fills the buffer", [](FakeDesktop& d) { d.window(NOTEPAD).title_result = 2047; },
       TITLE_UNAVAILABLE},
      {"excluded title", [](FakeDesktop& d) { d.window(NOTEPAD).title = "My PRIVATE notes"; },
       WINDOW_EXCLUDED},
      {"in a menu",
       [](FakeDesktop& d) { d.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x4, 0}); },
       CLOSE_MENU_FIRST},
      {"moving or sizing",
       [](FakeDesktop& d) { d.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x2, 0}); },
       CLOSE_MENU_FIRST},
      {"popup menu",
       [](FakeDesktop& d) { d.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x10, 0}); },
       CLOSE_MENU_FIRST},
      {"thread info unavailable",
       [](FakeDesktop& d) { d.set_gui_thread(NOTEPAD_THREAD, std::nullopt); }, CLOSE_MENU_FIRST},
  };
}

TEST_F(TargetWindowTest, EachFaultAloneGivesItsText) {
  EXPECT_EQ(capture(0).error(), SELECT_ACTIVE_WINDOW) << "no window";
  for (const Fault& fault : faults_in_check_order()) {
    Scene fresh;
    fault.apply(fresh.desktop);
    auto result = fresh.capture();
    ASSERT_FALSE(result.has_value()) << fault.what;
    EXPECT_EQ(result.error(), fault.text) << fault.what;
  }
}

TEST_F(TargetWindowTest, TheEarliestCheckWinsOverEveryLaterFault) {
  const auto faults = faults_in_check_order();
  for (std::size_t first = 0; first < faults.size(); ++first) {
    Scene fresh;
    // The later faults go in first, so that the earlier one has the last word where two touch
    // the same fact (the class name, the thread info).
    for (std::size_t later = faults.size(); later-- > first;) {
      if (faults[later].text != faults[first].text || later == first) {
        faults[later].apply(fresh.desktop);
      }
    }
    auto result = fresh.capture();
    ASSERT_FALSE(result.has_value()) << faults[first].what;
    EXPECT_EQ(result.error(), faults[first].text) << faults[first].what;
  }
}

TEST_F(TargetWindowTest, WhatPassesTheChecks) {
  struct Pass {
    std::string_view what;
    std::function<void(FakeDesktop&)> apply;
  };
  for (const Pass& pass : std::vector<Pass>{
           {"lower-case progman is not the desktop",
            [](FakeDesktop& d) { d.window(NOTEPAD).class_name = "progman"; }},
           {"a blinking caret is no menu",
            [](FakeDesktop& d) { d.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x1, 0}); }},
           {"an excluded name elsewhere in the path",
            [](FakeDesktop& d) { d.process(NOTEPAD_PID).image_path = "c:\\secret.exe\\x.exe"; }},
           {"the input desktop in capitals",
            [](FakeDesktop& d) { d.set_input_desktop_name(u"DEFAULT"); }},
           {"the desktop name ends at its NUL",
            [](FakeDesktop& d) { d.set_input_desktop_name(std::u16string(u"Default\0x", 9)); }},
       }) {
    Scene fresh;
    pass.apply(fresh.desktop);
    auto result = fresh.capture();
    EXPECT_TRUE(result.has_value()) << pass.what << ": " << result.error();
  }
}

TEST_F(TargetWindowTest, NothingBeyondTheFailingCheckIsRead) {
  desktop.window(NOTEPAD).class_name = "#32770";
  ASSERT_EQ(capture().error(), SELECT_APPLICATION);
  EXPECT_EQ(desktop.process_reads(), 0) << "the process is not opened for a dialog";
}

TEST_F(TargetWindowTest, ConfirmGivesAFreshSnapshotOfTheSameWindow) {
  const TargetWindow target = captured();
  desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0x102});
  auto fresh = confirm_target(desktop, target, false, false);
  ASSERT_TRUE(fresh.has_value()) << fresh.error();
  EXPECT_EQ(fresh->focus_hwnd, 0x102u) << "the snapshot is fresh";
  EXPECT_EQ(fresh->exclusions, target.exclusions);
  EXPECT_EQ(target.focus_hwnd, NOTEPAD_EDIT) << "the given target is left as it was";
}

TEST_F(TargetWindowTest, ConfirmRefusesAChangedTarget) {
  struct Case {
    std::string_view what;
    std::function<void(Scene&)> change;
    bool title_may_change;
    bool check_focus;
    std::string_view text;  // empty: confirmed
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](Scene&) {}, false, true, ""},
      {"no longer in the foreground", [](Scene& t) { t.desktop.set_foreground(OTHER_WINDOW); },
       false, false, TARGET_CHANGED},
      {"no foreground window at all", [](Scene& t) { t.desktop.set_foreground(0); }, false, false,
       TARGET_CHANGED},
      {"in a menu, and not in the foreground either",
       [](Scene& t) {
         t.desktop.set_foreground(OTHER_WINDOW);
         t.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x4, NOTEPAD_EDIT});
       },
       false, false, CLOSE_MENU_FIRST},
      {"a newer process with the same id and window",
       [](Scene& t) { t.desktop.process(NOTEPAD_PID).created += 1; }, false, false, TARGET_CHANGED},
      {"the window now belongs to another process",
       [](Scene& t) {
         t.desktop.window(NOTEPAD).pid = 77;
         t.desktop.process(77) = t.desktop.process(NOTEPAD_PID);
       },
       false, false, TARGET_CHANGED},
      {"another class of the same length",
       [](Scene& t) { t.desktop.window(NOTEPAD).class_name = "Notepaq"; }, true, false,
       TARGET_CHANGED},
      {"another class, longer", [](Scene& t) { t.desktop.window(NOTEPAD).class_name = "Notepad2"; },
       true, false, TARGET_CHANGED},
      {"no longer trusted as Notepad",
       [](Scene& t) { t.desktop.set_environment("SystemRoot", "D:\\Windows"); }, true, false,
       TARGET_CHANGED},
      {"a new title", [](Scene& t) { t.desktop.window(NOTEPAD).title = "other.txt - Notepad"; },
       false, false, TARGET_CHANGED},
      {"a new title that may change",
       [](Scene& t) { t.desktop.window(NOTEPAD).title = "other.txt - Notepad"; }, true, true, ""},
      {"a new title that the captured exclusions exclude",
       [](Scene& t) { t.desktop.window(NOTEPAD).title = "private - Notepad"; }, true, false,
       WINDOW_EXCLUDED},
      {"the focus moved to another control",
       [](Scene& t) { t.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0x102}); }, false,
       true, TARGET_CHANGED},
      {"the focus is gone",
       [](Scene& t) { t.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0}); }, false,
       true, TARGET_CHANGED},
      {"the focus moved, unchecked",
       [](Scene& t) { t.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0x102}); }, false,
       false, ""},
      {"the window ended",
       [](Scene& t) {
         t.desktop.remove_window(NOTEPAD);
         t.desktop.remove_process(NOTEPAD_PID);
       },
       false, false, SELECT_ACTIVE_WINDOW},
  };
  for (const Case& c : cases) {
    Scene fresh;
    const TargetWindow target = fresh.captured();
    c.change(fresh);
    auto result = confirm_target(fresh.desktop, target, c.title_may_change, c.check_focus);
    if (c.text.empty()) {
      EXPECT_TRUE(result.has_value()) << c.what << ": " << result.error();
    } else {
      ASSERT_FALSE(result.has_value()) << c.what;
      EXPECT_EQ(result.error(), c.text) << c.what;
    }
  }
}

TEST_F(TargetWindowTest, ATargetCapturedWithoutFocusIsNeverRefusedForFocus) {
  desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0});
  const TargetWindow target = captured();
  ASSERT_EQ(target.focus_hwnd, 0u);
  desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0x555});
  EXPECT_TRUE(confirm_target(desktop, target, false, true).has_value());
}

TEST_F(TargetWindowTest, ConfirmAppliesTheCapturedExclusionsNotTheCurrentOnes) {
  const TargetWindow target = captured();
  // A reload that excludes Notepad does not reach a target captured before it.
  exclusions = exclusions_of({.apps = {"notepad.exe"}, .titles = {}});
  EXPECT_EQ(capture().error(), APP_EXCLUDED);
  EXPECT_TRUE(confirm_target(desktop, target, false, true).has_value());
}

}  // namespace
}  // namespace pm
