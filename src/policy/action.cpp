#include "policy/action.h"

namespace pm {

std::expected<Action, std::string> action_from_name(std::string_view name) {
  for (std::size_t i = 0; i < ACTION_COUNT; ++i)
    if (ACTION_NAMES[i] == name) return static_cast<Action>(i);
  std::string message = "unknown variant `";
  message.append(name);
  message += "`, expected one of ";
  for (std::size_t i = 0; i < ACTION_COUNT; ++i) {
    if (i) message += ", ";
    message += '`';
    message.append(ACTION_NAMES[i]);
    message += '`';
  }
  return std::unexpected(message);
}

}  // namespace pm
