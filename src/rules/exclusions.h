#pragma once
// The applications and window titles on which no command may run: the rulebook's `exclude`
// section validated, trimmed and lowercased, and the two questions that target capture and the
// checker ask of it.
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "rules/document.h"

namespace pm {

inline constexpr std::size_t MAX_EXCLUSIONS = 128;       // apps and titles together
inline constexpr std::size_t MAX_EXCLUSION_BYTES = 256;  // per entry, after lowercasing

// Compiled exclusions are immutable and shared: a captured target keeps the ones that were in
// force when it was captured, whatever reloads happen meanwhile.
using SharedExclusions = std::shared_ptr<const Exclusions>;

// The section as read to its compiled form (entries trimmed of White_Space and lowercased, in
// document order), or "at most 128 exclusions", "invalid exclusion" or "excluded apps must use
// file names such as notepad.exe".
[[nodiscard]] std::expected<SharedExclusions, std::string> build_exclusions(
    const Exclusions& as_read);

// True when the last component of `path` (after the last "\" or "/"), lowercased, equals an
// `apps` entry. Here and in titles, final sigma and sigma count as one letter.
[[nodiscard]] bool exclusions_match_app(const Exclusions& compiled, std::string_view path);

// True when the lowercased title contains a `titles` entry as a run of bytes.
[[nodiscard]] bool exclusions_match_title(const Exclusions& compiled, std::string_view title);

}  // namespace pm
