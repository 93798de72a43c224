/*
 * Finds the action for a list of key names by walking the action codes upward and comparing the
 * keys with the chord of each action that fits the application. Both public overloads share one
 * template, as key names arrive in two string types. Compile-time checks keep the chord table fit
 * for this search.
 */
#include "policy/hotkey.h"

#include <algorithm>
#include <cstddef>

#include "policy/chords.h"
#include "policy/family.h"

namespace pm {
namespace {

// The application decides between equal chords: Ctrl, L gives address_bar (8) for Edge but
// edit_path (19) for Explorer.
template <typename Text>
std::optional<Action> find_hotkey_action(std::span<const Text> keys,
                                         std::optional<AppKind> app) noexcept {
  if (keys.empty() || !app) return std::nullopt;
  for (std::size_t code = 0; code < ACTION_COUNT; ++code) {
    const auto action = static_cast<Action>(code);
    if (!is_chord_action(action) || !action_fits(action, *app)) continue;
    const std::span<const std::string_view> chord = action_chord(action);
    // Lengths must match first, because std::equal is given no end for keys.
    if (chord.size() != keys.size()) continue;
    if (std::equal(chord.begin(), chord.end(), keys.begin(),
                   [](std::string_view want, const Text& given) { return want == given; }))
      return action;
  }
  return std::nullopt;
}

// Two chord actions of one family with the same keys would make the later one unreachable.
consteval bool chords_unique_within_families() {
  for (std::size_t a = 0; a < ACTION_COUNT; ++a)
    for (std::size_t b = a + 1; b < ACTION_COUNT; ++b) {
      const auto x = static_cast<Action>(a), y = static_cast<Action>(b);
      // Testing x is enough: y in the same family is then a chord action too.
      if (!is_chord_action(x) || action_family(x) != action_family(y)) continue;
      const auto kx = action_chord(x), ky = action_chord(y);
      if (std::equal(kx.begin(), kx.end(), ky.begin(), ky.end())) return false;
    }
  return true;
}
static_assert(chords_unique_within_families());

// A chord action needs 2 to MAX_CHORD_KEYS keys and a window action none, so a chord row left
// empty in ACTION_CHORDS stops the build.
consteval bool chord_actions_have_chords() {
  for (std::size_t code = 0; code < ACTION_COUNT; ++code) {
    const auto a = static_cast<Action>(code);
    const std::size_t n = action_chord(a).size();
    if (is_chord_action(a) ? (n < 2 || n > MAX_CHORD_KEYS) : n != 0) return false;
  }
  return true;
}
static_assert(chord_actions_have_chords());

}  // namespace

std::optional<Action> hotkey_action(std::span<const std::string> keys,
                                    std::optional<AppKind> app) noexcept {
  return find_hotkey_action(keys, app);
}

std::optional<Action> hotkey_action(std::span<const std::string_view> keys,
                                    std::optional<AppKind> app) noexcept {
  return find_hotkey_action(keys, app);
}

}  // namespace pm
