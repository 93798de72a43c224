/*
 * Maps a key press to one response without side effects; all row movement goes through `select`,
 * which wraps the index.
 */
#include "shell/palette/palette_keys.h"

namespace pm {

namespace {

[[nodiscard]] PaletteKeyResponse select(std::size_t rows, long long row) noexcept {
  if (rows == 0) return {PaletteKeyAction::Swallow};
  const auto n = static_cast<long long>(rows);
  // C++ remainders keep the sign of the dividend, hence the second step. With 5 rows, -1 gives -1,
  // then 4, the last row; 5 gives 0.
  return {PaletteKeyAction::Select, static_cast<int>(((row % n) + n) % n)};
}

}  // namespace

PaletteKeyResponse palette_key_response(const PaletteKey& key) noexcept {
  if (!key.palette_active) return {PaletteKeyAction::PassOn};
  // The list box reports no selection as -1; any negative value counts as that.
  const long long s = key.selection < 0 ? -1 : key.selection;
  switch (key.virtual_key) {
    case KEY_OEM_COMMA:
      return {key.ctrl_down ? PaletteKeyAction::ShowOptions : PaletteKeyAction::PassOn};
    case KEY_TAB:
      return {key.focus_on_edit ? PaletteKeyAction::FocusList : PaletteKeyAction::FocusEdit};
    case KEY_RETURN:
      return {(key.key_flags & KEY_PREVIOUSLY_DOWN) != 0 ? PaletteKeyAction::Swallow
                                                         : PaletteKeyAction::Dispatch};
    case KEY_ESCAPE:
      return {PaletteKeyAction::Close};
    case KEY_UP:
      // No selection passes -1 itself; `s - 1` would be -2 and land on the last row but one.
      return select(key.rows, s < 0 ? -1 : s - 1);
    case KEY_DOWN:
      return select(key.rows, s + 1);
    default:
      return {PaletteKeyAction::PassOn};
  }
}

}  // namespace pm
