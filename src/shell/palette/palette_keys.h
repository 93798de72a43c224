#pragma once
// The keys that the message loop takes for itself while the palette is open and in the
// foreground, before the edit box or the list box sees them: a pure mapping from the key and
// what the palette holds to what the loop does.
#include <cstddef>
#include <cstdint>

#include "policy/virtual_keys.h"

namespace pm {

// Bit 30 of a key-down message's flags: the key was already down, so this is an auto-repeat.
inline constexpr std::uint32_t KEY_PREVIOUSLY_DOWN = 1U << 30;

struct PaletteKey {
  std::uint32_t virtual_key = 0;
  // The key-down message's lParam; its low 32 bits hold every keystroke flag.
  std::uint32_t key_flags = 0;
  // The palette is visible and is the foreground window; otherwise no key is taken.
  bool palette_active = false;
  bool ctrl_down = false;
  // The keyboard focus is on the edit box (else on the list box or elsewhere).
  bool focus_on_edit = false;
  std::size_t rows = 0;
  // The list box's current selection; negative for none.
  int selection = -1;
};

enum class PaletteKeyAction : std::uint8_t {
  PassOn,       // not the loop's: translated and dispatched as usual
  Swallow,      // consumed, nothing happens
  ShowOptions,  // the Options menu
  FocusList,
  FocusEdit,
  Dispatch,  // the selected or typed command
  Close,     // the palette closes and the target gets the foreground back
  Select,    // `row` becomes the list box's selection
};

struct PaletteKeyResponse {
  PaletteKeyAction action = PaletteKeyAction::PassOn;
  int row = -1;  // for Select only

  friend bool operator==(const PaletteKeyResponse&, const PaletteKeyResponse&) = default;
};

// Ctrl+comma opens the Options menu (a comma alone is typed); Tab moves the focus between the
// edit box and the list; Enter dispatches once however long it is held; Esc closes; Up and Down
// move the selection with wrap-around, from no selection to the last or the first row.
[[nodiscard]] PaletteKeyResponse palette_key_response(const PaletteKey& key) noexcept;

}  // namespace pm
