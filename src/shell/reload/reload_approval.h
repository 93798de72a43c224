#pragma once
// The decisions of a rulebook reload pass that need neither the files nor the system: whether a
// pass runs at all, which shortcut bindings of an edited rulebook are new and how they are put
// to the user, whether a change of the exclusions must be approved, and how a failed pass is
// reported.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/document.h"
#include "rules/rulebook.h"
#include "shell/reload/rules_stamp.h"

namespace pm {

// New bindings are put to the user at most this many lines per box.
inline constexpr std::size_t APPROVAL_GROUP_SIZE = 8;

// Message box flags: Yes/No with the question icon and No as the default button; the warning
// icon alone, for a failed forced reload.
inline constexpr std::uint32_t APPROVAL_BOX_FLAGS = 0x124;
inline constexpr std::uint32_t RELOAD_WARNING_FLAGS = 0x30;
// The button id of Yes; any other answer, a closed box included, declines.
inline constexpr int ANSWER_YES = 6;

inline constexpr std::string_view EXCLUSIONS_QUESTION =
    "This edit changes your app or window exclusions. Apply the new list?";
inline constexpr std::string_view BINDINGS_DECLINED =
    "New bindings were declined. Previous rules remain active.";
inline constexpr std::string_view EXCLUSIONS_DECLINED =
    "Exclusions unchanged. Previous rulebook retained.";
inline constexpr std::string_view CANNOT_SAVE_RULEBOOK = "Cannot save verified rulebook";
inline constexpr std::string_view RELOAD_EXECUTOR_UNAVAILABLE = "Executor unavailable";
inline constexpr std::string_view EDIT_REJECTED = "Edit rejected. See Options for details";

enum class PassStart : std::uint8_t {
  Busy,       // a command runs or the palette is open: nothing changes, the next tick retries
  Unchanged,  // the file looks as it did last time: nothing changes
  Examine,    // store the new stamp and read the file
};

// A forced pass waits for a running command and an open palette like any other, but examines
// the file even when its stamp has not moved. Two missing stamps are equal.
[[nodiscard]] PassStart reload_pass_start(bool command_running, bool palette_visible, bool forced,
                                          const std::optional<RulesStamp>& seen,
                                          const std::optional<RulesStamp>& now) noexcept;

// An unforced pass ends quietly on the fingerprint of the rulebook in force, so a file saved
// without change, or changed only in leading byte-order marks, does nothing; a forced one goes
// on and asks, registers and saves again.
[[nodiscard]] constexpr bool same_rulebook_ends_pass(bool forced, std::uint64_t next,
                                                     std::uint64_t in_force) noexcept {
  return !forced && next == in_force;
}

// True when `rule` has a shortcut and no rule in force binds the same combination to the same
// application (any application matching only any application) with exactly the same steps.
// Its id, phrases and position do not matter, so renaming or moving a rule asks nothing.
[[nodiscard]] bool binding_is_new(const CompiledRule& rule, const Rulebook& in_force) noexcept;

// "{shortcut}   {id}   {steps}" for a rule that has a shortcut.
[[nodiscard]] std::string approval_line(const CompiledRule& rule);

// The approval line of every new binding of `next`, in its rule order.
[[nodiscard]] std::vector<std::string> shortcut_lines(const Rulebook& next,
                                                      const Rulebook& in_force);

// One box text per group of APPROVAL_GROUP_SIZE lines, in order and numbered from 1; no lines
// give no boxes.
[[nodiscard]] std::vector<std::string> approval_box_texts(std::span<const std::string> lines);

// Asked only when the rulebook in force has an exclusion: adding the first ones needs no
// approval, while removing them all does. The lists are compared as compiled, entry by entry,
// so a reordering counts as a change.
[[nodiscard]] bool exclusions_need_approval(const Exclusions& next,
                                            const Exclusions& in_force) noexcept;

// "Loaded {} rules   /   {}": the success status, with the palette shortcut's label.
[[nodiscard]] std::string loaded_status(std::size_t rules, std::string_view palette_label);

// How a failed pass is shown: a forced pass, which the user asked for, shows its error in a
// warning box; the automatic one only says an urgent word and keeps the error for "View last
// error…".
struct ReloadErrorDisplay {
  bool box = false;
  std::string text;
  std::uint32_t box_flags = 0;  // when `box`
};
[[nodiscard]] ReloadErrorDisplay reload_error_display(std::string_view error, bool forced);

}  // namespace pm
