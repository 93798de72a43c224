#pragma once
// The reload pass over rules.yaml on the UI thread: every second, at start and from the Options
// menu (forced), with its approval boxes, registrations and files through the Windows shell port.
#include "windows/ui/ui_session.h"

namespace pm::win {

void reload_rulebook(UiSession& ui, bool forced);

}  // namespace pm::win
