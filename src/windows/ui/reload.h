#pragma once
// The reload pass over rules.yaml, called every second and at start. Until the pass with its
// approvals is built, the rulebook in force stays the one chosen at start.
#include "windows/ui/ui_session.h"

namespace pm::win {

void reload_rulebook(UiSession& ui, bool forced);

}  // namespace pm::win
