#pragma once
// Whether a chord action visibly took effect, judged from the observation taken before the chord
// was sent and one taken afterwards.
#include "policy/action.h"
#include "policy/observation.h"

namespace pm {

// False whenever the after observation has an unsafe focus, for every window action (those are
// verified by the window's state instead) and whenever a value the action's condition compares
// is absent. The before observation's unsafe_focus is not looked at.
[[nodiscard]] bool action_verified(Action action, const Observation& before,
                                   const Observation& after) noexcept;

}  // namespace pm
