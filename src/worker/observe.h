#pragma once
// The observation of a target window for one action: the focused control, and the tab strip,
// the document or the address toolbar that the action's family touches.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "policy/action.h"
#include "policy/observation.h"
#include "worker/automation.h"

namespace pm {

// The most elements one search may return; more fails the observation.
inline constexpr std::size_t MAX_FOUND_ELEMENTS = 256;

// Descendants of one control type, each owned by the caller; a failure releases those taken.
[[nodiscard]] AutomationResult<std::vector<ElementPtr>> find_all_of_type(Automation& automation,
                                                                         AutomationElement& element,
                                                                         std::int32_t control_type);

// Observes window `window` of process `pid` for `action`. Any failure is answered with Failed.
[[nodiscard]] AutomationResult<Observation> observe_target(Automation& automation,
                                                           std::uint64_t window, std::uint32_t pid,
                                                           Action action);

}  // namespace pm
