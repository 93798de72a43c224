#pragma once
// How actions are named in messages, progress text and listings.
#include <span>
#include <string>

#include "policy/action.h"

namespace pm {

// The action's name as the rulebook and the journal write it, e.g. "find_on_page". A code
// outside the approved actions gives the empty text.
[[nodiscard]] std::string action_name(Action a);

// Each step's name with "_" read as a space, joined by "  /  ": steps snap_left, maximize give
// "snap left  /  maximize". Callers pass a compiled rule's steps; no steps give the empty text.
[[nodiscard]] std::string steps_summary(std::span<const Action> steps);

}  // namespace pm
