#include "execute/run/chord_sender.h"

#include <algorithm>

#include "execute/run/chord.h"

namespace pm {

bool modifier_down(const Desktop& desktop) noexcept {
  return std::ranges::any_of(MODIFIER_KEYS, [&](std::uint16_t vk) { return desktop.key_down(vk); });
}

std::expected<void, StepFailure> send_chord(const Desktop& desktop, Clock& clock,
                                            const StopFlags& flags, WindowHandle target,
                                            Action action) {
  const std::optional<ChordEvents> chord = chord_events(action);
  if (!chord) return std::unexpected(StepFailure{Outcome::blocked, UNSUPPORTED_CHORD});
  // Nothing but these reads lies between the checks and the send.
  const auto chord_key_down = [&] {
    return std::ranges::any_of(chord->chord_keys(),
                               [&](std::uint16_t vk) { return desktop.key_down(vk); });
  };
  if (modifier_down(desktop) || chord_key_down() || desktop.foreground_window() != target) {
    return std::unexpected(StepFailure{Outcome::blocked, INPUT_STATE_CHANGED});
  }
  if (flags.halts_commands()) {
    return std::unexpected(StepFailure{Outcome::cancelled, STOPPED_BY_USER});
  }
  const std::span<const KeyEvent> events = chord->all();
  const std::size_t inserted = desktop.send_input(events);
  if (inserted >= events.size()) return {};
  // The releases come last and in reverse order, so the last `owed` events release exactly the
  // keys that went down and are not up yet.
  std::span<const KeyEvent> owed = events.last(std::min(events.size() - inserted, inserted));
  // The system inserts a prefix of what it is given, so what it took is never sent again. The
  // stop controls are not looked at here: releasing a key is always wanted.
  const Clock::TimePoint give_up = clock.now() + OWED_RELEASE_RETRY_TIMEOUT;
  while (!owed.empty()) {
    owed = owed.subspan(std::min<std::size_t>(desktop.send_input(owed), owed.size()));
    if (owed.empty() || clock.now() >= give_up) break;
    clock.sleep(OWED_RELEASE_RETRY_INTERVAL);
  }
  return std::unexpected(StepFailure{Outcome::failed, SHORTCUT_NOT_ACCEPTED});
}

}  // namespace pm
