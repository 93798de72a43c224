/*
 * Runs the shell's reload pass through a Win32Shell made for that one call.
 */
#include "windows/ui/reload.h"

#include "shell/reload/rulebook_reload.h"
#include "windows/ui/win32_shell.h"

namespace pm::win {

void reload_rulebook(UiSession& ui, bool forced) {
  Win32Shell shell(ui);
  pm::reload_rulebook(ui.state, shell, *ui.flags, forced);
}

}  // namespace pm::win
