// Global shortcuts registered through the Windows shell port on a real palette window, against a
// combination that another window holds: strict registration refuses it, lenient registration
// takes a fallback that then really is held, and unregistering frees everything.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/rulebook.h"
#include "shell/reload/shortcut_registration.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/ui_session.h"
#include "windows/ui/win32_shell.h"
#include "windows/ui/window_setup.h"

namespace pm::win {
namespace {

constexpr UINT CTRL = MOD_CONTROL;
constexpr UINT ALT = MOD_ALT;
constexpr UINT SHIFT = MOD_SHIFT;

// A rulebook that does not compile is recorded as a test failure, and the empty one returned lets
// the fixture finish its construction.
Rulebook compiled(std::string_view text) {
  auto book = compile_rulebook(text);
  EXPECT_TRUE(book.has_value()) << (book ? "" : book.error());
  return book ? std::move(*book) : Rulebook{};
}

// A plain top-level window of this process, destroyed with the fixture.
struct Window {
  Window() : hwnd(create_window(L"STATIC", "holder", 0, WS_POPUP, nullptr, 0)) {}
  ~Window() { DestroyWindow(hwnd); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  HWND hwnd;
};

// Asks the system itself by registering the combination for a throwaway window, which fails while
// another window holds it. A successful probe gives it back at once, so asking changes nothing.
[[nodiscard]] bool free_now(UINT modifiers, UINT key) {
  Window probe;
  if (RegisterHotKey(probe.hwnd, 7, modifiers, key) == FALSE) return false;
  UnregisterHotKey(probe.hwnd, 7);
  return true;
}

class ShellHotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs for each test, but a window class can be registered only once under its name in a
    // process, so the static keeps the first result.
    static const ATOM atom = register_window_class(PALETTE_CLASS, palette_proc, nullptr);
    ASSERT_NE(atom, 0);
    ui.palette.reset(
        create_window(PALETTE_CLASS, "Pellmoran", WS_EX_TOOLWINDOW, WS_POPUP, nullptr, 0));
    ASSERT_NE(ui.palette.get(), nullptr);
    // Hotkey ids count per window, so id 1 here does not collide with the id 1 that the palette
    // gets.
    ASSERT_TRUE(RegisterHotKey(other.hwnd, 1, CTRL, VK_SPACE)) << GetLastError();
  }
  void TearDown() override {
    // Frees what a test left registered while the palette window still exists; after a test that
    // cleared the list, the loop does nothing.
    for (const std::int32_t id : ui.state.hotkey_ids) shell.unregister_hotkey(id);
    UnregisterHotKey(other.hwnd, 1);
    ui.palette.reset();
  }

  Window other;
  UiSession ui;
  Win32Shell shell{ui};
  Rulebook book = compiled(
      "version: 1\nrules:\n"
      "  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}\n");
};

TEST_F(ShellHotkeys, StrictRefusesAHeldPaletteShortcutAndRegistersNothing) {
  const auto result = register_shortcuts(ui.state, shell, book, RegistrationMode::Strict);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Ctrl+Space is already in use.");
  EXPECT_TRUE(ui.state.hotkey_ids.empty());
  // The rule's own shortcut was free, yet the refusal of the palette's must leave it unregistered
  // too.
  EXPECT_TRUE(free_now(CTRL | ALT, 'M'));
}

TEST_F(ShellHotkeys, LenientTakesTheFallbackAndTheRuleForReal) {
  const auto result = register_shortcuts(ui.state, shell, book, RegistrationMode::Lenient);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(ui.state.notice, "Ctrl+Space is taken. Using Ctrl+Alt+Space. Edit rules to remap.");
  // One id for the palette's shortcut and one for the book's single rule.
  EXPECT_EQ(ui.state.hotkey_ids, (std::vector<std::int32_t>{1, 100}));
  EXPECT_FALSE(free_now(CTRL | ALT, VK_SPACE));
  EXPECT_FALSE(free_now(CTRL | ALT, 'M'));
  // Just one fallback is taken; this other combination stays free.
  EXPECT_TRUE(free_now(CTRL | SHIFT, VK_SPACE));
  for (const std::int32_t id : ui.state.hotkey_ids) shell.unregister_hotkey(id);
  ui.state.hotkey_ids.clear();
  EXPECT_TRUE(free_now(CTRL | ALT, VK_SPACE));
  EXPECT_TRUE(free_now(CTRL | ALT, 'M'));
}

}  // namespace
}  // namespace pm::win
