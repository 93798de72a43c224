#pragma once
// The parts of a rule's dispatch that need neither the target window nor the executor: the
// refusal texts, in the order the checks run, the rule behind the palette's selection and
// whether a rule may run in the target's application.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "execute/target/target_window.h"
#include "policy/action.h"
#include "rules/rulebook.h"

namespace pm {

// The first check for both triggers; the begin-command gate's own paused text differs.
inline constexpr std::string_view DISPATCH_PAUSED = "Paused. Resume in Options";
inline constexpr std::string_view DISPATCH_NO_TARGET = "Select an app and use the shortcut";
inline constexpr std::string_view DISPATCH_RULE_UNAVAILABLE = "Rule unavailable in this app";
inline constexpr std::string_view DISPATCH_FOCUS_CHANGED = FOCUS_CHANGED_NOTHING_SENT;
inline constexpr std::string_view DISPATCH_EXECUTOR_UNAVAILABLE =
    "Executor unavailable. Restart Pellmoran";

// The rule of the palette row `selection` (the list box's current selection, negative for
// none); none when no valid row is selected, and the typed text is routed instead.
[[nodiscard]] std::optional<std::size_t> selected_rule(std::span<const std::size_t> row_rules,
                                                       int selection) noexcept;

// The rule exists in `book`, names no application or the target's, and every step fits the
// target's application.
[[nodiscard]] bool rule_fits_target_app(const Rulebook& book, std::size_t rule,
                                        AppKind target_app) noexcept;

}  // namespace pm
