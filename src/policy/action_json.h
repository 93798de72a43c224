#pragma once
// The JSON forms of an approved action, shared by the rulebook, the history journal and the
// worker protocol: read as the name in a string or as a one-key object {"name": null}; written
// only as the string.
#include <string>

#include "json/reader.h"
#include "policy/action.h"

namespace pm {

// Reads one action where the reader stands (blanks before it are skipped). Every failure carries
// its position.
[[nodiscard]] JsonResult<Action> read_action_json(JsonReader& reader);

// Appends the action's name between double quotes; no name needs escaping.
void write_action_json(Action action, std::string& out);

}  // namespace pm
