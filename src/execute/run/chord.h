#pragma once
// What a chord action types and when the rule run refuses to type it: the virtual keys of the
// fixed chord table, the keyboard events of one chord, and the refusals judged on the observation
// taken just before it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "execute/run/key_event.h"
#include "policy/action.h"
#include "policy/chords.h"
#include "policy/observation.h"

namespace pm {

struct KeyCode {
  std::uint16_t virtual_key = 0;
  // Sent with KEYEVENTF_EXTENDEDKEY.
  bool extended = false;
};

// The virtual key of a chord key name, compared byte for byte; none for any other name.
[[nodiscard]] std::optional<KeyCode> key_code(std::string_view name) noexcept;

// The events of one chord: every key pressed in list order, then released in reverse order, so
// that the last events of the list are always the releases still owed after a partial send.
struct ChordEvents {
  std::array<KeyEvent, 2 * MAX_CHORD_KEYS> events{};
  std::size_t count = 0;
  // The chord's virtual keys in list order, for the held-key check.
  std::array<std::uint16_t, MAX_CHORD_KEYS> keys{};
  std::size_t key_count = 0;

  [[nodiscard]] std::span<const KeyEvent> all() const noexcept { return {events.data(), count}; }
  [[nodiscard]] std::span<const std::uint16_t> chord_keys() const noexcept {
    return {keys.data(), key_count};
  }
};

// The events of a chord action; none when a key name has no code or the action has no chord.
[[nodiscard]] std::optional<ChordEvents> chord_events(Action action) noexcept;

inline constexpr std::string_view PROTECTED_FIELD = "Protected or unavailable field";
inline constexpr std::string_view NO_TAB_SELECTION = "No accessible tab selection";
inline constexpr std::string_view FOCUS_THE_PAGE = "Focus the page first";
inline constexpr std::string_view FINISH_EDITING = "Finish editing first";
inline constexpr std::string_view SELECT_A_FOLDER = "Select a local folder first";

// Why `action` cannot work on the target as `before` shows it, or none.
[[nodiscard]] std::optional<std::string_view> blocked_reason(Action action,
                                                             const Observation& before) noexcept;

}  // namespace pm
