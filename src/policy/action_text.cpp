/*
 * Turns action codes into display text, checking each code before it indexes the name table.
 */
#include "policy/action_text.h"

#include <string_view>

#include "policy/family.h"

namespace pm {

std::string action_name(Action a) {
  if (!is_valid_action(a)) return {};
  return std::string(action_name_view(a));
}

std::string steps_summary(std::span<const Action> steps) {
  constexpr std::string_view SEPARATOR = "  /  ";
  std::string text;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) text += SEPARATOR;
    // Marks where the new name begins, so that text already joined is not scanned again.
    const std::size_t start = text.size();
    text += action_name(steps[i]);
    for (std::size_t j = start; j < text.size(); ++j)
      if (text[j] == '_') text[j] = ' ';
  }
  return text;
}

}  // namespace pm
