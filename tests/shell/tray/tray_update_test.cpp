// The tray icon brought up to date over a scripted shell: the tip for the paused state and the
// palette shortcut in force, the add or modify passed through, and the paused state noted as
// the one the tray now shows.
#include "shell/tray/tray_update.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/fake_shell.h"
#include "shell/status/status_drain.h"

namespace pm {
namespace {

using testing::FakeShell;
using testing::TrayShown;

TEST(TrayUpdate, TheTipAndTheNotedState) {
  struct Case {
    std::string_view name;
    bool paused;
    std::optional<std::string_view> shortcut;  // none: the palette has no shortcut
    bool add;
    std::u16string tip;
  };
  for (const Case& c : std::vector<Case>{
           {"added at start", false, "Ctrl+Space", true,
            u"Pellmoran  |  Rules only  |  Ctrl+Space"},
           {"paused", true, "Ctrl+Space", false, u"Pellmoran  |  Paused  |  Ctrl+Space"},
           {"without a shortcut", false, std::nullopt, false,
            u"Pellmoran  |  Rules only  |  Tray only"},
           {"added again while paused", true, std::nullopt, true,
            u"Pellmoran  |  Paused  |  Tray only"},
       }) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    StopFlags flags;
    UiState ui;
    ui.tray_paused = !c.paused;
    if (c.shortcut) ui.palette_shortcut = parse_key_combo(*c.shortcut).value();
    if (c.paused) flags.paused.set();
    ASSERT_TRUE(tray_out_of_date(ui, flags));

    update_tray(ui, shell, flags, c.add);
    EXPECT_EQ(shell.trays, (std::vector<TrayShown>{{c.add, c.tip}}));
    EXPECT_EQ(ui.tray_paused, c.paused);
    EXPECT_FALSE(tray_out_of_date(ui, flags));
  }
}

}  // namespace
}  // namespace pm
