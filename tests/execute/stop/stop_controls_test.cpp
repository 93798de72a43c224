// The stop controls' decisions: what each run of keyboard and mouse events does to the flags,
// and the gate a command passes to start.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/run/begin_command.h"
#include "execute/stop/stop_hooks.h"

namespace pm {
namespace {

// The flags as plain values, to write the table's before and after.
struct Flags {
  bool running = false;
  bool paused = false;
  bool stop = false;
  bool active = true;
  bool esc_down = false;
  std::uint64_t last_esc_tick = 0;
  Point start{100, 100};
  friend bool operator==(const Flags&, const Flags&) = default;
};

void load(StopFlags& f, const Flags& v) {
  f.command_running.exchange(v.running);
  f.paused.exchange(v.paused);
  f.stop_requested.exchange(v.stop);
  f.stop_controls_active.exchange(v.active);
  f.esc_down.exchange(v.esc_down);
  f.last_esc_tick.exchange(v.last_esc_tick);
  f.start_cursor_x.exchange(v.start.x);
  f.start_cursor_y.exchange(v.start.y);
}

Flags read(const StopFlags& f) {
  return {f.command_running.is_set(),
          f.paused.is_set(),
          f.stop_requested.is_set(),
          f.stop_controls_active.is_set(),
          f.esc_down.is_set(),
          f.last_esc_tick.load(),
          {f.start_cursor_x.load(), f.start_cursor_y.load()}};
}

std::string describe(const Flags& v) {
  return "running " + std::to_string(v.running) + " paused " + std::to_string(v.paused) + " stop " +
         std::to_string(v.stop) + " esc_down " + std::to_string(v.esc_down) + " last " +
         std::to_string(v.last_esc_tick);
}

constexpr std::uint32_t KEY_DOWN = 0x100;
constexpr std::uint32_t SYS_KEY_DOWN = 0x104;
constexpr std::uint32_t LEFT_BUTTON_DOWN = 0x201;
constexpr std::uint32_t WHEEL = 0x20A;

// A keyboard event with the tick count the system would give for it, or a mouse event.
struct Key {
  std::uint64_t tick;
  std::uint32_t message = KEY_DOWN;
  std::uint32_t vk = ESCAPE_VIRTUAL_KEY;
  std::uint32_t flags = 0;
  int code = HOOK_ACTION_CODE;
};
Key up(std::uint64_t tick) { return {tick, KEY_UP_MESSAGE}; }
struct Mouse {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t message = MOUSE_MOVE_MESSAGE;
  std::uint32_t flags = 0;
  int code = HOOK_ACTION_CODE;
};
using Event = std::variant<Key, Mouse>;

struct Case {
  std::string_view what;
  std::vector<Event> events;
  Flags before;
  Flags after;
  int tick_reads;
};

Flags running() { return Flags{.running = true}; }
Flags with(Flags f, auto change) {
  change(f);
  return f;
}

TEST(StopHooks, EventsAgainstFlags) {
  const Flags idle{};
  const Flags run = running();
  const auto stopped_at = [&](std::uint64_t tick, bool down) {
    return with(run, [&](Flags& f) {
      f.stop = true;
      f.last_esc_tick = tick;
      f.esc_down = down;
    });
  };
  const Flags paused_run = with(run, [](Flags& f) {
    f.paused = true;
    f.stop = true;
  });
  const std::vector<Case> cases = {
      {"Esc stops a running command", {Key{1000}}, run, stopped_at(1000, true), 1},
      {"its key-up only clears esc_down", {Key{1000}, up(1050)}, run, stopped_at(1000, false), 1},
      {"a held Esc counts once",
       {Key{1000}, Key{1660}, Key{1700}, Key{1740}, up(1800)},
       run,
       stopped_at(1000, false),
       1},
      {"a second press within 500 ms pauses",
       {Key{1000}, up(1100), Key{1500}},
       run,
       with(paused_run, [](Flags& f) { f.esc_down = true; }),
       2},
      {"501 ms later the second press is a new first press",
       {Key{1000}, up(1100), Key{1501}, up(1550)},
       run,
       stopped_at(1501, false),
       2},
      {"a third press starts a new pair",
       {Key{1000}, up(1050), Key{1200}, up(1250), Key{1400}, up(1450)},
       run,
       with(paused_run, [](Flags& f) { f.last_esc_tick = 1400; }),
       3},
      {"a double press while idle does nothing",
       {Key{1000}, up(1050), Key{1200}, up(1250)},
       idle,
       idle,
       2},
      {"a second press just after the command ended still pauses",
       {Key{1000}},
       with(idle, [](Flags& f) { f.last_esc_tick = 900; }),
       with(idle,
            [](Flags& f) {
              f.paused = true;
              f.stop = true;
              f.esc_down = true;
            }),
       1},
      {"a late press while idle only forgets the earlier stop",
       {Key{1000}, up(1050)},
       with(idle, [](Flags& f) { f.last_esc_tick = 300; }),
       idle,
       1},
      {"a clock read earlier than the last press counts as no time passed",
       {Key{4000}},
       with(run, [](Flags& f) { f.last_esc_tick = 5000; }),
       with(paused_run, [](Flags& f) { f.esc_down = true; }),
       1},
      {"Alt held: system key messages count the same",
       {Key{1000, SYS_KEY_DOWN}, Key{1100, SYS_KEY_UP_MESSAGE}, Key{1300, SYS_KEY_DOWN}},
       run,
       with(paused_run, [](Flags& f) { f.esc_down = true; }),
       2},
      {"an injected Esc changes nothing",
       {Key{1000, KEY_DOWN, ESCAPE_VIRTUAL_KEY, KEY_INJECTED_FLAG},
        Key{1100, KEY_UP_MESSAGE, ESCAPE_VIRTUAL_KEY, KEY_INJECTED_FLAG}},
       with(run, [](Flags& f) { f.esc_down = true; }),
       with(run, [](Flags& f) { f.esc_down = true; }),
       0},
      {"an injected pair within 500 ms does not pause",
       {Key{1000}, up(1050), Key{1200, KEY_DOWN, ESCAPE_VIRTUAL_KEY, KEY_INJECTED_FLAG}},
       run,
       stopped_at(1000, false),
       1},
      {"other keys are not Esc", {Key{1000, KEY_DOWN, 0x41}}, run, run, 0},
      {"only HC_ACTION calls count", {Key{1000, KEY_DOWN, ESCAPE_VIRTUAL_KEY, 0, 3}}, run, run, 0},
      {"a move to 30 pixels is allowed", {Mouse{130, 100}, Mouse{70, 100}}, run, run, 0},
      {"a diagonal of 882 is allowed", {Mouse{121, 121}, Mouse{79, 79}}, run, run, 0},
      {"31 pixels pause", {Mouse{131, 100}}, run, paused_run, 0},
      {"31 pixels the other way pause", {Mouse{100, 69}}, run, paused_run, 0},
      {"a diagonal of 925 pauses", {Mouse{121, 122}}, run, paused_run, 0},
      {"moves while idle change nothing", {Mouse{900, 900}}, idle, idle, 0},
      {"an injected move changes nothing",
       {Mouse{900, 900, MOUSE_MOVE_MESSAGE, MOUSE_INJECTED_FLAG}},
       run,
       run,
       0},
      {"clicks and wheel turns far away change nothing",
       {Mouse{900, 900, LEFT_BUTTON_DOWN}, Mouse{900, 900, WHEEL}},
       run,
       run,
       0},
      {"only HC_ACTION calls count", {Mouse{900, 900, MOUSE_MOVE_MESSAGE, 0, 3}}, run, run, 0},
      {"the far ends of the screen coordinates",
       {Mouse{INT32_MAX, INT32_MAX}},
       with(run, [](Flags& f) { f.start = {INT32_MIN, INT32_MIN}; }),
       with(paused_run, [](Flags& f) { f.start = {INT32_MIN, INT32_MIN}; }),
       0},
  };
  for (const Case& c : cases) {
    StopFlags flags;
    load(flags, c.before);
    int reads = 0;
    for (const Event& e : c.events) {
      if (const Key* k = std::get_if<Key>(&e)) {
        on_key(flags, KeyHookEvent{k->code, k->message, k->vk, k->flags}, [&]() noexcept {
          ++reads;
          return k->tick;
        });
      } else {
        const Mouse& m = std::get<Mouse>(e);
        on_mouse(flags, MouseEvent{m.code, m.message, {m.x, m.y}, m.flags});
      }
    }
    EXPECT_EQ(read(flags), c.after) << c.what << ": got " << describe(read(flags));
    EXPECT_EQ(reads, c.tick_reads) << c.what;
  }
}

TEST(BeginCommand, RefusalsWriteNothing) {
  struct Case {
    Flags before;
    bool cursor;
    std::string_view text;
  };
  const Flags ready{};
  for (const Case& c : std::vector<Case>{
           {with(ready, [](Flags& f) { f.running = true; }), true, COMMAND_ALREADY_RUNNING},
           {with(ready,
                 [](Flags& f) {
                   f.running = true;
                   f.paused = true;
                   f.active = false;
                 }),
            false, COMMAND_ALREADY_RUNNING},
           {with(ready, [](Flags& f) { f.paused = true; }), true, PAUSED_RESUME_FROM_TRAY},
           {with(ready,
                 [](Flags& f) {
                   f.paused = true;
                   f.active = false;
                 }),
            true, PAUSED_RESUME_FROM_TRAY},
           {with(ready, [](Flags& f) { f.active = false; }), true, STOP_CONTROLS_UNAVAILABLE},
           {with(ready, [](Flags& f) { f.stop = true; }), false, DESKTOP_UNAVAILABLE},
       }) {
    test::FakeClock clock;
    test::FakeDesktop desktop(clock);
    if (!c.cursor) desktop.set_cursor(std::nullopt);
    StopFlags flags;
    load(flags, c.before);
    auto begun = begin_command(flags, desktop);
    ASSERT_FALSE(begun.has_value()) << c.text;
    EXPECT_EQ(begun.error(), c.text);
    EXPECT_EQ(read(flags), c.before) << c.text;
  }
}

TEST(BeginCommand, StartsWithTheCursorPositionAndNoStopRequest) {
  test::FakeClock clock;
  test::FakeDesktop desktop(clock);
  desktop.set_cursor(Point{-1500, 20});
  StopFlags flags;
  load(flags, Flags{.stop = true, .last_esc_tick = 77});
  ASSERT_TRUE(begin_command(flags, desktop).has_value());
  EXPECT_EQ(read(flags), (Flags{.running = true, .last_esc_tick = 77, .start = {-1500, 20}}));
  // The guard now measures from there.
  on_mouse(flags, MouseEvent{HOOK_ACTION_CODE, MOUSE_MOVE_MESSAGE, {-1470, 20}, 0});
  EXPECT_FALSE(flags.paused.is_set());
  on_mouse(flags, MouseEvent{HOOK_ACTION_CODE, MOUSE_MOVE_MESSAGE, {-1469, 20}, 0});
  EXPECT_TRUE(flags.paused.is_set());
  EXPECT_EQ(begin_command(flags, desktop).error(), COMMAND_ALREADY_RUNNING);
}

}  // namespace
}  // namespace pm
