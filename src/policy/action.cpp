/*
 * Looks an action up in ACTION_NAMES, whose positions are the action codes.
 */
#include "policy/action.h"

#include "json/variant.h"

namespace pm {

std::expected<Action, std::string> action_from_name(std::string_view name) {
  return json_variant_from_name<Action>(name, ACTION_NAMES);
}

}  // namespace pm
