/*
 * Turns the process's wide arguments into UTF-8 strings one for one, so that positions survive for
 * the test that depends on them.
 */
#include "shell/command_line.h"

#include <algorithm>

#include "base/wide.h"

namespace pm {

std::vector<std::string> arguments_from_wide(std::span<const wchar_t* const> wide) {
  std::vector<std::string> arguments;
  arguments.reserve(wide.size());
  for (const wchar_t* argument : wide) {
    arguments.push_back(argument == nullptr ? std::string() : string_from_wide(argument));
  }
  return arguments;
}

bool has_worker_switch(std::span<const std::string> arguments) noexcept {
  // The size test comes first, as the list may hold only the program name or nothing.
  return arguments.size() >= 2 && arguments[1] == WORKER_SWITCH;
}

bool has_tray_switch(std::span<const std::string> arguments) noexcept {
  return std::ranges::find(arguments, TRAY_SWITCH) != arguments.end();
}

}  // namespace pm
