/*
 * Turns the chord table's events into keyboard INPUT records, kept in table order, and sends them
 * as one batch so that no other input falls between them.
 */
#include "windows/win32.h"

#include "windows/support/chord_input.h"

#include <vector>

#include "execute/run/chord.h"

namespace pm::win::test {

std::expected<void, std::string> type_chord(Action action) {
  const auto chord = chord_events(action);
  if (!chord) return std::unexpected("the action has no key chord");
  std::vector<INPUT> inputs;
  for (const KeyEvent& event : chord->all()) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = event.virtual_key;
    // The two flags combine: releasing an extended key sets both, and pressing an ordinary key
    // sets neither.
    input.ki.dwFlags =
        (event.extended ? KEYEVENTF_EXTENDEDKEY : 0u) | (event.release ? KEYEVENTF_KEYUP : 0u);
    inputs.push_back(input);
  }
  const UINT sent =
      SendInput(static_cast<UINT>(inputs.size()), inputs.data(), static_cast<int>(sizeof(INPUT)));
  if (sent != inputs.size())
    return std::unexpected("SendInput accepted " + std::to_string(sent) + " of " +
                           std::to_string(inputs.size()) + " events");
  return {};
}

}  // namespace pm::win::test
