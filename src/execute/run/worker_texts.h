#pragma once
// What the executor tells the user when an exchange with a rules worker does not give what a job
// or a step needs: the one place where those texts are chosen. They depend on what the exchange
// was for and, where it applies, on the stop test, which the caller makes first; never on how
// the exchange failed. Every teardown is silent, and a WorkerFailure's kind and message serve
// tests and a debugger.
#include <cstdint>
#include <string_view>

namespace pm {

inline constexpr std::string_view STOPPED_BY_USER = "Stopped by user";
inline constexpr std::string_view ACCESSIBILITY_UNAVAILABLE =
    "Accessibility unavailable. Check the target";
inline constexpr std::string_view RULES_WORKER_UNAVAILABLE =
    "Rules worker unavailable. Check installation";
inline constexpr std::string_view RULE_NOT_CONFIRMED = "Rule could not be confirmed. Try again";
inline constexpr std::string_view SENT_NOT_VERIFIED = "Sent, but could not verify. Check the app";

enum class WorkerUse : std::uint8_t {
  // A Reload job loads the rulebook into the router's worker.
  Reload,
  // A Run job with typed text has the router load the rulebook and confirm the rule.
  ConfirmRule,
  // The observation before a chord action.
  Observe,
  // An observation while a chord action's effect is verified.
  Verify,
};

// The text of an exchange for `use` that failed, or whose reply was not the one needed.
[[nodiscard]] constexpr std::string_view worker_failure_text(WorkerUse use) noexcept {
  switch (use) {
    case WorkerUse::Reload:
      return RULES_WORKER_UNAVAILABLE;
    case WorkerUse::ConfirmRule:
      return RULE_NOT_CONFIRMED;
    case WorkerUse::Observe:
      return ACCESSIBILITY_UNAVAILABLE;
    case WorkerUse::Verify:
      return SENT_NOT_VERIFIED;
  }
  return RULE_NOT_CONFIRMED;
}

}  // namespace pm
