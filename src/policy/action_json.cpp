/*
 * Reads and writes an action by its name, leaving both accepted JSON forms to the shared variant
 * reader.
 */
#include "policy/action_json.h"

#include "json/variant.h"

namespace pm {

JsonResult<Action> read_action_json(JsonReader& reader) {
  return read_json_unit_variant<Action>(reader, ACTION_NAMES);
}

void write_action_json(Action action, std::string& out) {
  out += '"';
  out += action_name_view(action);
  out += '"';
}

}  // namespace pm
