#pragma once
// Types a chord action's key chord into the system's input stream with SendInput, from the
// product's one table of chord keys, so that it reaches the foreground window as a user's keys
// would. Tests call it where the executor's chord sender is not what is being tested.
#include <expected>
#include <string>

#include "policy/action.h"

namespace pm::win::test {

// Every event of the chord, in one SendInput call; an error when the action has no chord or the
// system accepted fewer events than were sent.
[[nodiscard]] std::expected<void, std::string> type_chord(Action action);

}  // namespace pm::win::test
