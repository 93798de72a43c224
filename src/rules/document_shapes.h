#pragma once
// What the two rulebook readers share about each record: its keys in order, which are required
// and which are filled when absent, and its names in messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

struct RecordShape {
  std::string_view name;        // "struct Trigger"
  std::string_view array_name;  // "struct Trigger with 4 elements"; empty: no array form
  const std::string_view* keys;
  std::size_t key_count;
  std::uint32_t required;  // bit i: key i must be given
  std::uint32_t filled;    // bit i: key i is filled when absent

  [[nodiscard]] std::optional<std::size_t> find(std::string_view key) const noexcept {
    for (std::size_t i = 0; i < key_count; ++i)
      if (keys[i] == key) return i;
    return std::nullopt;
  }
  [[nodiscard]] std::string unknown_field(std::string_view key) const;
  [[nodiscard]] std::string duplicate_field(std::size_t index) const;
  // The first required key (in key order) that `seen` lacks, as "missing field `{}`".
  [[nodiscard]] std::optional<std::string> missing_field(std::uint32_t seen) const;
  [[nodiscard]] std::string invalid_length(std::size_t index) const;
};

namespace shape {

inline constexpr std::array<std::string_view, 6> DOCUMENT_KEYS = {
    "version", "palette", "retention_days", "capture_fps", "exclude", "rules"};
inline constexpr std::array<std::string_view, 8> DEFINITION_KEYS = {
    "id", "trigger", "when", "shortcut", "action", "steps", "expect", "enabled"};
inline constexpr std::array<std::string_view, 4> TRIGGER_KEYS = {"exact", "aliases", "regex",
                                                                 "sequence"};
inline constexpr std::array<std::string_view, 2> SCOPE_KEYS = {"app", "window"};
inline constexpr std::array<std::string_view, 1> EXPECTATION_KEYS = {"active_tab"};
inline constexpr std::array<std::string_view, 2> EXCLUSIONS_KEYS = {"apps", "titles"};

inline constexpr RecordShape DOCUMENT{"struct Document", "", DOCUMENT_KEYS.data(),
                                      DOCUMENT_KEYS.size(), 0b100001, 0b010000};
inline constexpr RecordShape DEFINITION{"struct Definition", "struct Definition with 8 elements",
                                        DEFINITION_KEYS.data(), DEFINITION_KEYS.size(), 0b11, 0};
inline constexpr RecordShape TRIGGER{"struct Trigger", "struct Trigger with 4 elements",
                                     TRIGGER_KEYS.data(), TRIGGER_KEYS.size(), 0b1, 0b10};
inline constexpr RecordShape SCOPE{"struct Scope", "struct Scope with 2 elements",
                                   SCOPE_KEYS.data(), SCOPE_KEYS.size(), 0b1, 0};
inline constexpr RecordShape EXPECTATION{"struct Expectation", "struct Expectation with 1 element",
                                         EXPECTATION_KEYS.data(), EXPECTATION_KEYS.size(), 0b1, 0};
inline constexpr RecordShape EXCLUSIONS{"struct Exclusions", "struct Exclusions with 2 elements",
                                        EXCLUSIONS_KEYS.data(), EXCLUSIONS_KEYS.size(), 0, 0b11};

}  // namespace shape

inline constexpr std::string_view SPEC_MISMATCH = "data did not match any variant of untagged enum Spec";

}  // namespace pm
