// The palette brought up to date with its edit text over a scripted shell: what the UI state
// keeps of it and what view the shell is given, with a target, in preview, paused and with a
// notice.
#include "shell/palette/palette_refresh.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/fake_shell.h"

namespace pm {
namespace {

using testing::FakeShell;

// Rules: 0 for any app, 1 for the browser only, 2 for any app.
constexpr std::string_view BOOK = R"(version: 1
rules:
  - {id: max, trigger: {exact: maximize}, action: maximize}
  - {id: tab, trigger: {exact: next tab}, when: {app: msedge.exe}, action: next_tab}
  - {id: left, trigger: {exact: snap left}, action: snap_left}
)";

// Each case runs a single refresh and then checks both sides of it, the fields kept in the UI
// state and the view handed to the shell. Rule 1 is limited to the browser, so Notepad gets rows 0
// and 2, while the browser gets 1 ahead of them. Pausing changes the message but leaves the rows
// as they were.
TEST(PaletteRefresh, TheStateAndTheViewFollowTheText) {
  struct Case {
    std::string_view name;
    std::optional<AppKind> target;  // none: a preview
    std::string_view text;
    bool paused = false;
    std::string_view notice;
    // Indices into BOOK's rules in the order shown, expected in the state and in the view alike.
    std::vector<std::size_t> rows;
    std::string message;
    std::string_view header;
  };
  for (const Case& c : std::vector<Case>{
           {"Notepad, nothing typed: every rule it allows",
            AppKind::Notepad,
            "",
            false,
            "",
            {0, 2},
            "2 available commands",
            "Notepad"},
           {"Notepad, a phrase typed",
            AppKind::Notepad,
            "snap left",
            false,
            "",
            {2},
            std::string(PALETTE_UNIQUE),
            "Notepad"},
           {"the browser's own rule leads for the browser",
            AppKind::Edge,
            "",
            false,
            "",
            {1, 0, 2},
            "3 available commands",
            "Microsoft Edge"},
           {"a preview lists labels holding the text",
            std::nullopt,
            "TAB",
            false,
            "",
            {1},
            "Preview only. Focus an app and press Tray only",
            "No target"},
           {"paused",
            AppKind::Notepad,
            "",
            true,
            "",
            {0, 2},
            std::string(PALETTE_PAUSED),
            "Notepad"},
           {"a notice while nothing is typed",
            AppKind::Notepad,
            "",
            false,
            "Ctrl+Space is taken",
            {0, 2},
            "Ctrl+Space is taken",
            "Notepad"},
           {"no notice once something is typed",
            AppKind::Notepad,
            "zzz",
            false,
            "Ctrl+Space is taken",
            {},
            std::string(PALETTE_NO_ROWS),
            "Notepad"},
       }) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    StopFlags flags;
    UiState ui;
    auto book = load_rulebook(std::string(BOOK));
    // Stops here if BOOK doesn't load, since the next line reads the value.
    ASSERT_TRUE(book.has_value()) << book.error();
    ui.rulebook = *book;
    // Without a target the optional stays empty, and that is what makes a case a preview.
    if (c.target) {
      ui.target.emplace();
      ui.target->hwnd = 0x100;
      ui.target->app = *c.target;
    }
    ui.notice = std::string(c.notice);
    // Both fields start with leftovers, and 7 is an index BOOK's three rules don't have, so a
    // refresh that failed to overwrite either would show up below.
    ui.query = "stale";
    ui.row_rules = {7};
    if (c.paused) flags.paused.set();
    // The edit text lives in the shell. The refresh has to read it from there and copy it to
    // ui.query.
    shell.text = std::string(c.text);

    refresh_palette(ui, shell, flags);
    EXPECT_EQ(ui.query, c.text);
    EXPECT_EQ(ui.row_rules, c.rows);
    // One call must reach the shell exactly once, even when there are no rows to show.
    EXPECT_EQ(shell.refreshes, 1U);
    EXPECT_EQ(shell.view.row_rules, c.rows);
    // The rows and their rule indices run in parallel, so their counts have to agree.
    EXPECT_EQ(shell.view.rows.size(), c.rows.size());
    EXPECT_EQ(shell.view.message, c.message);
    EXPECT_EQ(shell.view.header, c.header);
  }
}

}  // namespace
}  // namespace pm
