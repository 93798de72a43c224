// Opening and closing the palette over a scripted desktop and shell: what opening yields (a
// target, a preview or a refusal), when closing hands the foreground back, and what each leaves
// of the held target and the query.
#include "shell/palette/palette_toggle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/fake_notepad.h"
#include "shell/fake_shell.h"

namespace pm {
namespace {

using test::FakeClock;
using test::FakeDesktop;
using testing::FakeShell;
using testing::Shown;

using test::NOTEPAD;
using test::NOTEPAD_EDIT;
using test::NOTEPAD_PID;
using test::NOTEPAD_THREAD;

// A handle for the second window of the scene, which can hold the foreground but is refused as a
// target.
constexpr WindowHandle DESKTOP = 0x300;
// Kept with the target as part of the process's identity: one closing case raises it by 1 and the
// window no longer counts as the same.
constexpr std::uint64_t NOTEPAD_CREATED = 133'000'000'000'000'000ULL;

constexpr std::string_view BOOK = R"(version: 1
rules:
  - {id: max, trigger: {exact: maximize}, action: maximize}
)";
// The same rule as BOOK, so nothing but the exclusion can explain a different result.
constexpr std::string_view EXCLUDING_NOTEPAD = R"(version: 1
exclude: {apps: [notepad.exe]}
rules:
  - {id: max, trigger: {exact: maximize}, action: maximize}
)";

// Notepad from the system folder in the foreground and the desktop's own window beside it.
struct Scene {
  // The members below are ready by the time this body runs. Each Scene is built afresh, so a case
  // can change windows, processes and flags without touching the next one.
  Scene() {
    (void)test::show_notepad(desktop, {.created = NOTEPAD_CREATED, .focus = NOTEPAD_EDIT});
    auto& d = desktop.window(DESKTOP);
    d.thread_id = 51;
    d.pid = 50;
    d.class_name = "Progman";
    d.title = "Program Manager";
    desktop.process(50) = {0, "C:\\Windows\\explorer.exe", 1};
    // Loads a rulebook last, so that open_over_notepad and the openings find one in place.
    desktop.set_gui_thread(51, GuiThreadFacts{0, 0});
    use(BOOK);
  }

  // A function of its own because a failing ASSERT returns from the function it stands in, which
  // must return void and can't be a constructor. Cases call it again to put another rulebook in
  // force.
  void use(std::string_view text) {
    auto book = load_rulebook(std::string(text));
    ASSERT_TRUE(book.has_value()) << (book ? "" : book.error());
    ui.rulebook = *book;
  }

  // The palette open over Notepad and holding the foreground, something typed.
  void open_over_notepad() {
    // Captures through the real function, so the target carries the identity that closing later
    // compares with the desktop.
    auto target = capture_target(desktop, NOTEPAD, ui.rulebook->compiled.exclusions);
    ASSERT_TRUE(target.has_value()) << target.error();
    ui.target = *target;
    // Fills the state and the edit box alike, so that an empty query afterwards proves it was
    // cleared.
    ui.query = shell.text = "max";
    shell.visible = true;
    // Closing hands the foreground back only while the palette itself holds it, so the scene has
    // to give it the foreground first.
    desktop.set_foreground(shell.palette);
  }

  FakeClock clock;
  // Declared after the clock it is built with, as members are initialized in the order of their
  // declaration.
  FakeDesktop desktop{clock};
  FakeShell shell;
  StopFlags flags;
  UiState ui;
};

// Only a running command refuses to open. A window that can't be a target, such as the desktop's,
// an excluded one or one in a menu, still opens the palette as a preview, with that window as the
// anchor. With no foreground window the anchor is 0 too.
TEST(PaletteToggle, WhatOpeningYields) {
  struct Case {
    std::string_view name;
    std::function<void(Scene&)> setup;
    std::string_view refusal;  // empty: it opens
    WindowHandle anchor = 0;
    WindowHandle target = 0;  // 0: a preview without a target
  };
  for (const Case& c : std::vector<Case>{
           {"over Notepad", [](Scene&) {}, "", NOTEPAD, NOTEPAD},
           {"while a command runs", [](Scene& s) { s.flags.command_running.set(); },
            COMMAND_IS_RUNNING},
           {"while a command runs, over nothing",
            [](Scene& s) {
              s.flags.command_running.set();
              s.desktop.set_foreground(0);
            },
            COMMAND_IS_RUNNING},
           {"over the desktop's own window", [](Scene& s) { s.desktop.set_foreground(DESKTOP); },
            "", DESKTOP, 0},
           {"over no window at all", [](Scene& s) { s.desktop.set_foreground(0); }, "", 0, 0},
           {"over an app the rulebook in force excludes",
            [](Scene& s) { s.use(EXCLUDING_NOTEPAD); }, "", NOTEPAD, 0},
           {"over Notepad in a menu",
            [](Scene& s) {
              // The focus is still Notepad's edit control, so it is the first field that costs the
              // window its place as target.
              s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x10, NOTEPAD_EDIT});
            },
            "", NOTEPAD, 0},
       }) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.setup(s);
    // No shell is passed in: this step decides what to open and shows nothing.
    const auto opening = palette_opening(s.ui, s.desktop, s.flags);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(opening.has_value());
      EXPECT_EQ(opening.error(), c.refusal);
      // A refusal holds no opening, so the checks below don't apply to it.
      continue;
    }
    ASSERT_TRUE(opening.has_value()) << opening.error();
    EXPECT_EQ(opening->anchor, c.anchor);
    EXPECT_EQ(opening->target.has_value(), c.target != 0);
    if (opening->target) {
      EXPECT_EQ(opening->target->hwnd, c.target);
      EXPECT_EQ(opening->target->app, AppKind::Notepad);
      // The target takes along the exclusions of the rulebook in force when it was captured.
      EXPECT_EQ(opening->target->exclusions, s.ui.rulebook->compiled.exclusions);
    }
  }
}

// Hands back the held window if restoring is asked for, the palette still has the foreground and
// the window still passes as the same target. A new title or a moved focus is no obstacle. A
// different process id, creation time or class is, and so are a lost trust in the program, an
// ended window and an exclusion added since. In each of those cases the answer is 0.
TEST(PaletteToggle, WhenClosingHandsTheForegroundBack) {
  struct Case {
    std::string_view name;
    std::function<void(Scene&)> change;  // after the palette opened over Notepad
    bool restore = true;
    WindowHandle give_back = 0;
  };
  for (const Case& c : std::vector<Case>{
           {"the unchanged target", [](Scene&) {}, true, NOTEPAD},
           {"without restoring", [](Scene&) {}, false, 0},
           {"a preview holds no target", [](Scene& s) { s.ui.target.reset(); }, true, 0},
           {"another window took the foreground",
            [](Scene& s) { s.desktop.set_foreground(DESKTOP); }, true, 0},
           {"the target itself took the foreground",
            [](Scene& s) { s.desktop.set_foreground(NOTEPAD); }, true, 0},
           {"a new title", [](Scene& s) { s.desktop.window(NOTEPAD).title = "b.txt - Notepad"; },
            true, NOTEPAD},
           {"the focus moved to another control",
            [](Scene& s) { s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0x102}); },
            true, NOTEPAD},
           {"a newer process with the same id and window",
            [](Scene& s) { s.desktop.process(NOTEPAD_PID).created += 1; }, true, 0},
           {"the window now belongs to another process",
            [](Scene& s) {
              // Process 77 gets a copy of Notepad's facts, creation time included, so the id is
              // the one thing that differs.
              s.desktop.window(NOTEPAD).pid = 77;
              s.desktop.process(77) = s.desktop.process(NOTEPAD_PID);
            },
            true, 0},
           {"another class", [](Scene& s) { s.desktop.window(NOTEPAD).class_name = "Notepaq"; },
            true, 0},
           {"no longer trusted as Notepad",
            [](Scene& s) { s.desktop.set_environment("SystemRoot", "D:\\Windows"); }, true, 0},
           {"the window ended",
            [](Scene& s) {
              s.desktop.remove_window(NOTEPAD);
              s.desktop.remove_process(NOTEPAD_PID);
            },
            true, 0},
           {"excluded by the rulebook now in force", [](Scene& s) { s.use(EXCLUDING_NOTEPAD); },
            true, 0},
       }) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.open_over_notepad();
    c.change(s);
    EXPECT_EQ(foreground_on_close(s.ui, s.desktop, s.shell.palette, c.restore), c.give_back);
  }
}

// A visible palette closes and a hidden one opens. A running command blocks opening but not
// closing, so the palette can't get stuck on the screen.
TEST(PaletteToggle, TogglingOverTheShell) {
  struct Case {
    std::string_view name;
    std::function<void(Scene&)> setup;  // from a hidden palette that holds no target
    // Holds the anchor of each opening, and the list below it the window each hiding gives the
    // foreground to. An empty list means the shell wasn't asked.
    std::vector<WindowHandle> openings;
    std::vector<WindowHandle> hidings;
    std::vector<Shown> statuses;
    WindowHandle target = 0;  // held afterwards; 0 for none
  };
  const Shown running{std::string(COMMAND_IS_RUNNING), false};
  for (const Case& c : std::vector<Case>{
           {"opens over Notepad", [](Scene&) {}, {NOTEPAD}, {}, {}, NOTEPAD},
           {"a refused capture drops the target it held",
            [](Scene& s) {
              // Opens and then clears the visible flag by hand. A real close would drop the
              // target, and the case needs a hidden palette that still holds one.
              s.open_over_notepad();
              s.shell.visible = false;
              s.desktop.set_foreground(DESKTOP);
            },
            {DESKTOP},
            {},
            {},
            0},
           {"refused while a command runs, leaving what it held",
            [](Scene& s) {
              s.open_over_notepad();
              s.shell.visible = false;
              s.desktop.set_foreground(NOTEPAD);
              // Set after the scene is prepared, so the refusal meets a target already held and
              // must leave it alone.
              s.flags.command_running.set();
            },
            {},
            {},
            {running},
            NOTEPAD},
           {"visible, it closes and hands the foreground back",
            [](Scene& s) { s.open_over_notepad(); },
            {},
            {NOTEPAD},
            {},
            0},
           {"visible, it closes even while a command runs",
            [](Scene& s) {
              s.open_over_notepad();
              s.flags.command_running.set();
            },
            {},
            {NOTEPAD},
            {},
            0},
       }) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.setup(s);
    toggle_palette(s.ui, s.shell, s.desktop, s.flags);
    EXPECT_EQ(s.shell.openings, c.openings);
    EXPECT_EQ(s.shell.hidings, c.hidings);
    EXPECT_EQ(s.shell.statuses, c.statuses);
    // Holds for the refusal as well: the palette was hidden before and stays hidden.
    EXPECT_EQ(s.shell.visible, !c.openings.empty());
    EXPECT_EQ(s.ui.target.has_value(), c.target != 0);
    if (s.ui.target) {
      EXPECT_EQ(s.ui.target->hwnd, c.target);
    }
    // An opening shows the rows of an emptied text once; a close empties the query.
    EXPECT_EQ(s.shell.refreshes, c.openings.size());
    // A refusal is left out because it touches nothing, so the query keeps what the setup typed.
    if (!c.hidings.empty() || !c.openings.empty()) {
      EXPECT_TRUE(s.ui.query.empty());
    }
  }
}

// Restoring decides who gets the foreground and nothing else. The shell is told to hide in both
// runs, with 0 as the window when nothing is to be given back.
TEST(PaletteToggle, ClosingDropsTheTargetAndTheQueryEitherWay) {
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore);
    Scene s;
    s.open_over_notepad();
    close_palette(s.ui, s.shell, s.desktop, restore);
    // The braces make a list of one handle. Parentheses would make the handle a count of elements.
    EXPECT_EQ(s.shell.hidings, std::vector<WindowHandle>{restore ? NOTEPAD : 0});
    EXPECT_FALSE(s.shell.visible);
    EXPECT_FALSE(s.ui.target.has_value());
    EXPECT_TRUE(s.ui.query.empty());
  }
}

}  // namespace
}  // namespace pm
