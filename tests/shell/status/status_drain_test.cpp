// The UI's drain of the executor's status channel: everything waiting, in order, and nothing
// waited for.
#include "shell/status/status_drain.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/fake_clock.h"
#include "shell/fake_shell.h"

namespace pm {
namespace {

using testing::FakeShell;
using testing::Shown;

TEST(DrainStatuses, ShowsEveryWaitingMessageInOrderWithoutWaiting) {
  test::FakeClock clock;
  FakeShell shell;
  auto [sender, receiver] = make_channel<StatusMessage>();
  ASSERT_TRUE(sender.send({"Step 1 of 2: maximize", false}));
  ASSERT_TRUE(sender.send({"Not verified", true}));
  const auto before = clock.now();
  drain_statuses(receiver, clock, shell);
  EXPECT_EQ(shell.statuses,
            (std::vector<Shown>{{"Step 1 of 2: maximize", false}, {"Not verified", true}}));
  EXPECT_EQ(clock.now(), before);
  // A notification that finds nothing shows nothing; a closed channel still gives what is left.
  drain_statuses(receiver, clock, shell);
  EXPECT_EQ(shell.statuses.size(), 2U);
  ASSERT_TRUE(sender.send({"Done", false}));
  sender = ChannelSender<StatusMessage>{};
  drain_statuses(receiver, clock, shell);
  ASSERT_EQ(shell.statuses.size(), 3U);
  EXPECT_EQ(shell.statuses.back(), (Shown{"Done", false}));
}

TEST(TrayOutOfDate, WhenThePausedFlagDiffersFromTheTip) {
  StopFlags flags;
  UiState ui;
  EXPECT_FALSE(tray_out_of_date(ui, flags));
  flags.paused.set();
  EXPECT_TRUE(tray_out_of_date(ui, flags));
  ui.tray_paused = true;
  EXPECT_FALSE(tray_out_of_date(ui, flags));
  flags.paused.clear();
  EXPECT_TRUE(tray_out_of_date(ui, flags));
}

}  // namespace
}  // namespace pm
