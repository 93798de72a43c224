/*
 * Maps a program file name to one of three app kinds, ignoring ASCII case, and gives nothing for
 * other names.
 */
#include <cstddef>

#include "rules/rulebook.h"

namespace pm {

namespace {

constexpr char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds `name` alone, so `lower` must already be lowercase. A path before the file name makes the
// sizes differ.
constexpr bool equals_ascii_lowered(std::string_view name, std::string_view lower) noexcept {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (ascii_lower(name[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<AppKind> app_kind_from_name(std::string_view name) noexcept {
  if (equals_ascii_lowered(name, "notepad.exe")) return AppKind::Notepad;
  if (equals_ascii_lowered(name, "msedge.exe")) return AppKind::Edge;
  if (equals_ascii_lowered(name, "explorer.exe")) return AppKind::Explorer;
  return std::nullopt;
}

}  // namespace pm
