/*
 * Turns a chord action into an ordered list of key presses and releases, and judges from an
 * observation whether an action has to be refused. chord_events resolves each name from
 * action_chord through key_code, a linear search of one fixed table. blocked_reason stands apart
 * from that path and reads only its two arguments. No state is kept between calls and no input is
 * sent from here.
 */
#include "execute/run/chord.h"

#include "policy/virtual_keys.h"

namespace pm {

namespace {

struct NamedKey {
  std::string_view name;
  std::uint16_t virtual_key;
};

// A chord that uses a name without a row here yields no events at all. The array size has to match
// the rows, since a spare entry would have an empty name and virtual key 0.
constexpr std::array<NamedKey, 16> KEY_CODES = {{
    {"Ctrl", KEY_CONTROL},
    {"Shift", KEY_SHIFT},
    {"Alt", KEY_MENU},
    {"Tab", KEY_TAB},
    {"Plus", KEY_OEM_PLUS},
    {"Minus", KEY_OEM_MINUS},
    {"Home", KEY_HOME},
    {"End", KEY_END},
    {"Up", KEY_UP},
    {"Left", KEY_LEFT},
    {"Right", KEY_RIGHT},
    {"0", character_key('0')},
    {"9", character_key('9')},
    {"E", character_key('E')},
    {"F", character_key('F')},
    {"L", character_key('L')},
}};

// End, Home, Left, Up and Right live on the extended part of the keyboard.
constexpr bool is_extended(std::uint16_t virtual_key) noexcept {
  return virtual_key == KEY_END || virtual_key == KEY_HOME || virtual_key == KEY_LEFT ||
         virtual_key == KEY_UP || virtual_key == KEY_RIGHT;
}

}  // namespace

std::optional<KeyCode> key_code(std::string_view name) noexcept {
  for (const NamedKey& key : KEY_CODES) {
    if (key.name == name) return KeyCode{key.virtual_key, is_extended(key.virtual_key)};
  }
  return std::nullopt;
}

std::optional<ChordEvents> chord_events(Action action) noexcept {
  const auto names = action_chord(action);
  if (names.empty()) return std::nullopt;
  ChordEvents chord;
  std::array<KeyCode, MAX_CHORD_KEYS> codes{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto code = key_code(names[i]);
    // One unknown name drops the whole chord, so a shortened one is never returned.
    if (!code) return std::nullopt;
    codes[i] = *code;
    chord.keys[chord.key_count++] = code->virtual_key;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    chord.events[chord.count++] = KeyEvent{codes[i].virtual_key, codes[i].extended, false};
  }
  // For names Ctrl, Tab the list becomes Ctrl down, Tab down, Tab up, Ctrl up, with count 4 and
  // key_count 2. The index is unsigned, so it is tested before it is decremented and the body
  // still sees 0.
  for (std::size_t i = names.size(); i-- > 0;) {
    chord.events[chord.count++] = KeyEvent{codes[i].virtual_key, codes[i].extended, true};
  }
  return chord;
}

std::optional<std::string_view> blocked_reason(Action action, const Observation& before) noexcept {
  // Tested ahead of the switch, so it also refuses actions that reach the default case.
  if (before.unsafe_focus) return PROTECTED_FIELD;
  using enum Action;
  switch (action) {
    case next_tab:
    case previous_tab:
    case last_tab:
      if (!before.tab || before.tabs < 2) return NO_TAB_SELECTION;
      return std::nullopt;
    case page_top:
    case page_bottom:
      if (before.editable) return FOCUS_THE_PAGE;
      return std::nullopt;
    case parent_folder:
    case go_back:
    case go_forward:
    case search_folder:
    case edit_path:
      // With both conditions present, the editing text wins over the folder text.
      if (before.editable) return FINISH_EDITING;
      if (!before.folder) return SELECT_A_FOLDER;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace pm
