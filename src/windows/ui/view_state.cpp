/*
 * Hands out one per-thread record by reference, so writers and painters share it.
 */
#include "windows/ui/view_state.h"

namespace pm::win {

ViewState& view_state() noexcept {
  thread_local ViewState state;
  return state;
}

void set_view_icon(HICON icon) noexcept { view_state().icon = icon; }

}  // namespace pm::win
