#pragma once
// One line of the history journal: what one step of one rule run did, and how it ended.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "policy/action.h"

namespace pm {

// Codes are fixed: they are what the journal's names stand for.
enum class Outcome : std::uint8_t {
  verified = 0,    // the effect was observed within its deadline
  unverified = 1,  // sent, but the effect was not confirmed in time
  blocked = 2,     // refused before anything was sent
  cancelled = 3,   // stopped by a stop control, a pause, or stop controls gone
  failed = 4,      // the system refused the action or took only part of the chord
};

inline constexpr std::array<std::string_view, 5> OUTCOME_NAMES = {"verified", "unverified",
                                                                  "blocked", "cancelled", "failed"};

[[nodiscard]] constexpr std::string_view outcome_name(Outcome o) noexcept {
  return OUTCOME_NAMES[static_cast<std::size_t>(o)];
}

// The outcome of exactly this name, or "unknown variant `{}`, expected one of ..." listing the
// five names in code order.
[[nodiscard]] std::expected<Outcome, std::string> outcome_from_name(std::string_view name);

enum class TriggerKind : std::uint8_t { Palette = 0, Shortcut = 1 };

inline constexpr std::array<std::string_view, 2> TRIGGER_KIND_NAMES = {"palette", "shortcut"};

[[nodiscard]] constexpr std::string_view trigger_kind_name(TriggerKind k) noexcept {
  return TRIGGER_KIND_NAMES[static_cast<std::size_t>(k)];
}

// As `outcome_from_name`, for "palette" and "shortcut".
[[nodiscard]] std::expected<TriggerKind, std::string> trigger_kind_from_name(std::string_view name);

// Members in the order of the line's keys.
struct Record {
  std::uint64_t unix_seconds = 0;  // when the step began, whole seconds since 1970
  std::uint64_t run = 0;           // microseconds since 1970 at the start of the run
  std::uint64_t book = 0;          // fingerprint of the rulebook the run used
  std::string rule;                // the rule's id
  std::uint64_t step = 0;          // counted from 1 within the run
  Action action = Action::snap_left;
  TriggerKind trigger = TriggerKind::Palette;
  Outcome outcome = Outcome::verified;
  std::optional<std::uint64_t> dispatch_us;  // none when the step ended before the action was taken
  std::uint64_t elapsed_us = 0;              // from dispatch until the record was made

  friend bool operator==(const Record&, const Record&) = default;
};

// Appends the record's one-line JSON text, without the line feed: no whitespace, every member,
// keys in member order. This is the only form in which records are ever written or printed.
void write_record_json(const Record& record, std::string& out);

}  // namespace pm
