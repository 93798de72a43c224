#pragma once
// Whether input reaches the local, unlocked desktop: over a remote connection, on the secure
// desktop of a lock or sign-in screen, or on any other desktop nothing may be aimed at a window.
#include "execute/desktop.h"

namespace pm {

[[nodiscard]] bool input_desktop_is_default(const Desktop& desktop);

}  // namespace pm
