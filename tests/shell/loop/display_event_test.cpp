/*
 * Drives on_display_event with a message number and an event number, then checks both of its
 * results: the DisplayEventAction it returns and the changes it leaves in StopFlags. The table
 * gives each case its own flags, so no row depends on the one before. The second test starts from
 * flags that are already paused, a state the table never sets up.
 */
#include "shell/loop/display_event.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace pm {
namespace {

using enum DisplayEventAction;

struct Flags {
  bool running = false;
  bool paused = false;
  bool stop = false;
  friend bool operator==(const Flags&, const Flags&) = default;
};

// Takes a plain copy of three flags so that one comparison covers them and a failure shows them
// together. stop_controls_active is left out and checked on its own in the table test.
Flags read(const StopFlags& f) {
  return {f.command_running.is_set(), f.paused.is_set(), f.stop_requested.is_set()};
}

struct Case {
  std::string_view name;
  std::uint32_t message;
  std::uint64_t event;
  bool running;
  DisplayEventAction action;
  // Positional: running, paused, stop. So {false, true, true} is an idle loop that is now paused
  // with a stop requested.
  Flags after;
};

TEST(DisplayEvent, FlagsAndWhatTheLoopDoesNext) {
  for (const Case& c : std::vector<Case>{
           {"display change during a run pauses and stops",
            0x7E,
            0,
            true,
            ClosePalette,
            {true, true, true}},
           {"display change while idle only closes the palette",
            0x7E,
            0,
            false,
            ClosePalette,
            {false, false, false}},
           {"lock while idle pauses",
            0x2B1,
            7,
            false,
            ClosePaletteAndHideStatus,
            {false, true, true}},
           {"lock during a run pauses and stops",
            0x2B1,
            7,
            true,
            ClosePaletteAndHideStatus,
            {true, true, true}},
           {"console disconnect", 0x2B1, 2, false, ClosePaletteAndHideStatus, {false, true, true}},
           {"remote connect", 0x2B1, 3, true, ClosePaletteAndHideStatus, {true, true, true}},
           {"unlock only re-places",
            0x2B1,
            8,
            true,
            PlacePaletteAgainIfVisible,
            {true, false, false}},
           {"console connect only re-places",
            0x2B1,
            1,
            false,
            PlacePaletteAgainIfVisible,
            {false, false, false}},
           {"remote disconnect only re-places",
            0x2B1,
            4,
            true,
            PlacePaletteAgainIfVisible,
            {true, false, false}},
           {"dpi change only re-places",
            0x2E0,
            0x00600060,
            true,
            PlacePaletteAgainIfVisible,
            {true, false, false}},
           // The lock's event number means nothing with another message.
           {"a display change is not read as a session event",
            0x7E,
            7,
            false,
            ClosePalette,
            {false, false, false}},
       }) {
    SCOPED_TRACE(c.name);
    StopFlags flags;
    // Set before the call so that a handler that cleared it would fail the last check of the loop.
    flags.stop_controls_active.set();
    if (c.running) flags.command_running.set();
    EXPECT_EQ(on_display_event(flags, c.message, c.event), c.action);
    EXPECT_EQ(read(flags), c.after);
    // Stop controls are the hooks' business alone.
    EXPECT_TRUE(flags.stop_controls_active.is_set());
  }
}

// The table's unlock row starts unpaused, so it could not show a pause being lifted. Here both
// flags are set first and must survive.
TEST(DisplayEvent, UnlockingDoesNotResume) {
  StopFlags flags;
  flags.paused.set();
  flags.stop_requested.set();
  EXPECT_EQ(on_display_event(flags, 0x2B1, 8), PlacePaletteAgainIfVisible);
  EXPECT_EQ(read(flags), (Flags{false, true, true}));
}

}  // namespace
}  // namespace pm
