#include "policy/action_json.h"

#include "json/unit_variant.h"

namespace pm {

JsonResult<Action> read_action_json(JsonReader& reader) {
  return read_unit_variant_json<Action>(reader, action_from_name);
}

void write_action_json(Action action, std::string& out) {
  out += '"';
  out += action_name_view(action);
  out += '"';
}

}  // namespace pm
