// Capture and confirmation against real windows: Wine's Notepad, the fixture program's windows
// and a window of this process. Elevated and protected targets cannot be made here (every token
// reads as not elevated), so they are tested over the scripted desktop.
#include "windows/win32.h"

#include "execute/target/target_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/unicode.h"
#include "base/wide.h"
#include "execute/target/process_identity.h"
#include "execute/target/trusted_target.h"
#include "windows/execute/win32_desktop.h"
#include "windows/support/real_windows.h"

namespace pm::win {
namespace {

using test::bring_to_front;
using test::fixture_command;
using test::handle_of;
using test::TestProcess;
using test::wait_until;

// A list that fails to build comes back as a null pointer and its error is dropped, so a test sees
// only the null.
SharedExclusions exclusions_of(Exclusions as_read) {
  auto built = build_exclusions(as_read);
  return built ? *built : nullptr;
}

// Built once and shared by the captures that exclude nothing.
const SharedExclusions NONE = exclusions_of({});

// The image path in a process identity is compared in lower case, so the environment's spelling is
// lowered to match: C:\Windows becomes c:\windows.
std::string lowered_environment(const char* name) {
  return to_lower_full(read_environment(win32_desktop(), name).text);
}

TEST(RealTarget, NotepadFromTheSystemFolderIsNotepad) {
  auto notepad = TestProcess::start(L"notepad.exe");
  ASSERT_TRUE(notepad) << notepad.error();
  HWND w = notepad->wait_for_window(L"Notepad");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(bring_to_front(w));

  const Desktop& desktop = win32_desktop();
  // Read by process id, apart from the window, so that the capture below has an independent
  // creation time to agree with.
  auto identity = process_identity(desktop, notepad->pid());
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->image_path, lowered_environment("SystemRoot") + "\\system32\\notepad.exe");
  EXPECT_NE(identity->created, 0u);

  auto target = capture_target(desktop, handle_of(w), NONE);
  ASSERT_TRUE(target.has_value()) << target.error();
  EXPECT_EQ(target->app, AppKind::Notepad);
  EXPECT_EQ(target->class_name, "Notepad");
  EXPECT_EQ(target->pid, notepad->pid());
  // Windows reuses process ids, so the id alone does not name one process for good; the id
  // together with the creation time does.
  EXPECT_EQ(target->process_created, identity->created);
  EXPECT_FALSE(target->title.empty());
  auto confirmed = confirm_target(desktop, *target, false, true);
  ASSERT_TRUE(confirmed.has_value()) << confirmed.error();
  EXPECT_EQ(confirmed->title, target->title);

  // The first list refuses by program and the second by window, each with its own error. The
  // upper-case name must match an image path held in lower case, so this also shows that case is
  // ignored.
  EXPECT_EQ(capture_target(desktop, handle_of(w), exclusions_of({{"NOTEPAD.EXE"}, {}})).error(),
            APP_EXCLUDED);
  EXPECT_EQ(capture_target(desktop, handle_of(w), exclusions_of({{}, {"notepad"}})).error(),
            WINDOW_EXCLUDED);
}

TEST(RealTarget, AFixtureWindowIsAnotherApplicationUntilItChanges) {
  auto fixture = TestProcess::start(fixture_command(L"plain"));
  ASSERT_TRUE(fixture) << fixture.error();
  HWND w = fixture->wait_for_window(L"Pellmoran.Fixture.1");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(bring_to_front(w));
  HWND edit = nullptr;
  // The lambda assigns and tests in one step: polling goes on while no EDIT child is found, and
  // edit holds the handle once it succeeds.
  ASSERT_TRUE(wait_until([&] { return (edit = FindWindowExW(w, nullptr, L"EDIT", nullptr)); }));
  // The focus belongs to the fixture's own thread, so it is asked for by thread id. Capturing
  // before the edit control has the focus would make the focus_hwnd check below depend on timing.
  ASSERT_TRUE(wait_until([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) && info.hwndFocus == edit;
  }));

  const Desktop& desktop = win32_desktop();
  auto target = capture_target(desktop, handle_of(w), NONE);
  ASSERT_TRUE(target.has_value()) << target.error();
  EXPECT_EQ(target->app, AppKind::Other);
  EXPECT_EQ(target->class_name, "Pellmoran.Fixture.1");
  EXPECT_EQ(target->title, "Pellmoran fixture plain");
  EXPECT_EQ(target->focus_hwnd, handle_of(edit));
  EXPECT_TRUE(confirm_target(desktop, *target, false, true).has_value());

  // The title changes: refused unless the action may change it.
  SetWindowTextW(w, L"Pellmoran fixture renamed");
  // The target still carries the title from its capture. The first flag alone differs between this
  // call and the next, so it decides the result.
  EXPECT_EQ(confirm_target(desktop, *target, false, false).error(), TARGET_CHANGED);
  EXPECT_TRUE(confirm_target(desktop, *target, true, false).has_value());

  // Another window takes the foreground.
  {
    test::OwnWindow own;
    ASSERT_NE(own.hwnd(), nullptr);
    ASSERT_TRUE(bring_to_front(own.hwnd()));
    // A changed title is allowed here, which leaves the lost foreground as the reason for the
    // refusal.
    EXPECT_EQ(confirm_target(desktop, *target, true, false).error(), TARGET_CHANGED);
    // This window is in the foreground, so the refusal comes from whose window it is and not from
    // its being inactive.
    EXPECT_EQ(capture_target(desktop, handle_of(own.hwnd()), NONE).error(), USE_LOCAL_DESKTOP)
        << "a window of our own process";
  }

  // The fixture is put back in front before it is minimized, so the refusal below is about the
  // iconic state; a mere loss of the foreground gave TARGET_CHANGED above.
  ASSERT_TRUE(bring_to_front(w));
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(wait_until([&] { return IsIconic(w) != 0; }));
  EXPECT_EQ(confirm_target(desktop, *target, true, false).error(), SELECT_ACTIVE_WINDOW);
  ShowWindow(w, SW_RESTORE);
  ASSERT_TRUE(wait_until([&] { return IsIconic(w) == 0; }));
  ASSERT_TRUE(bring_to_front(w));
  // The target captured at the start is accepted again: a refusal leaves no mark on it, and each
  // confirmation judges the window as it is now.
  EXPECT_TRUE(confirm_target(desktop, *target, true, false).has_value());

  // The process ends, and its window with it.
  fixture->end();
  // The handle no longer names a window, which gives the same error as a minimized one.
  EXPECT_EQ(confirm_target(desktop, *target, true, false).error(), SELECT_ACTIVE_WINDOW);
}

TEST(RealTarget, RefusedFixtureWindows) {
  struct Case {
    const wchar_t* mode;
    const wchar_t* cls;
    std::string_view text;
  };
  for (const Case& c : {
           // #32770 is the system's class for dialog boxes, so this case has to be found by a
           // different class from the others.
           Case{L"dialog", L"#32770", SELECT_APPLICATION},
           Case{L"untitled", L"Pellmoran.Fixture.1", TITLE_UNAVAILABLE},
           Case{L"popup", L"Pellmoran.Fixture.1", SELECT_ACTIVE_WINDOW},
           Case{L"tool", L"Pellmoran.Fixture.1", SELECT_ACTIVE_WINDOW},
       }) {
    const std::string mode = string_from_wide(std::wstring_view(c.mode));
    auto fixture = TestProcess::start(fixture_command(c.mode));
    ASSERT_TRUE(fixture) << mode << ": " << fixture.error();
    HWND w = fixture->wait_for_window(c.cls);
    ASSERT_NE(w, nullptr) << mode;
    if (std::wstring_view(c.mode) == L"popup") {
      // GetLastActivePopup returns the window itself while no popup it owns has been active.
      // Capturing before that changes could find an ordinary window and miss the refusal.
      ASSERT_TRUE(wait_until([&] { return GetLastActivePopup(w) != w; }))
          << "the owned popup became active";
    }
    auto target = capture_target(win32_desktop(), handle_of(w), NONE);
    ASSERT_FALSE(target.has_value()) << mode;
    EXPECT_EQ(target.error(), c.text) << mode;
  }
}

// Not a timed test: the figure is printed for the record, and every confirmation must pass.
TEST(RealTarget, CaptureAndConfirmNotepadRepeatedly) {
  auto notepad = TestProcess::start(L"notepad.exe");
  ASSERT_TRUE(notepad) << notepad.error();
  HWND w = notepad->wait_for_window(L"Notepad");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(bring_to_front(w));
  const Desktop& desktop = win32_desktop();
  constexpr int ROUNDS = 200;
  int confirmed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < ROUNDS; ++i) {
    auto target = capture_target(desktop, handle_of(w), NONE);
    // A failed capture skips the confirmation, so a round counts only when both succeed. The total
    // is checked once after the loop, which keeps assertions out of the timed part.
    if (target && confirm_target(desktop, *target, false, true)) ++confirmed;
  }
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(confirmed, ROUNDS);
  // The mean for one capture with its confirmation: 50 ms over 200 rounds gives 250 us.
  const double us =
      std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(ROUNDS);
  std::printf("capture_target + confirm_target against Notepad under this system: %.1f us\n", us);
  RecordProperty("capture_confirm_us", std::to_string(us));
}

}  // namespace
}  // namespace pm::win
