#include "rules/exclusions.h"

#include <algorithm>

#include "base/unicode.h"

namespace pm {

namespace {

constexpr std::string_view TOO_MANY = "at most 128 exclusions";
constexpr std::string_view INVALID = "invalid exclusion";
constexpr std::string_view NOT_A_FILE_NAME =
    "excluded apps must use file names such as notepad.exe";

// Final-sigma lowercasing depends on what follows a capital sigma, so an entry and a title
// lowercased apart may spell one word with ς in one and σ in the other. Matching reads both
// letters as σ. UTF-8 never holds the bytes of ς inside another character.
constexpr std::string_view FINAL_SIGMA = "\xCF\x82";
constexpr std::string_view SIGMA = "\xCF\x83";

std::string fold_final_sigma(std::string text) {
  for (std::size_t at = text.find(FINAL_SIGMA); at != std::string::npos;
       at = text.find(FINAL_SIGMA, at + SIGMA.size())) {
    text.replace(at, FINAL_SIGMA.size(), SIGMA);
  }
  return text;
}

bool equal_folded(std::string_view entry, const std::string& folded) {
  if (entry.find(FINAL_SIGMA) == std::string_view::npos) return entry == folded;
  return fold_final_sigma(std::string(entry)) == folded;
}

bool contains_folded(std::string_view entry, const std::string& folded) {
  if (entry.find(FINAL_SIGMA) == std::string_view::npos) {
    return folded.find(entry) != std::string::npos;
  }
  return folded.find(fold_final_sigma(std::string(entry))) != std::string::npos;
}

bool is_file_name(std::string_view entry) noexcept {
  return entry.find_first_of("*/?\\") == std::string_view::npos && entry.ends_with(".exe");
}

}  // namespace

std::expected<SharedExclusions, std::string> build_exclusions(const Exclusions& as_read) {
  if (as_read.apps.size() + as_read.titles.size() > MAX_EXCLUSIONS) {
    return std::unexpected(std::string(TOO_MANY));
  }
  const auto compile_entry = [](const std::string& entry) {
    return to_lower_full(trim_white_space(entry));
  };
  const auto valid_length = [](const std::string& entry) {
    return !entry.empty() && entry.size() <= MAX_EXCLUSION_BYTES;
  };
  Exclusions compiled;
  compiled.apps.reserve(as_read.apps.size());
  compiled.titles.reserve(as_read.titles.size());
  // Every length is examined before any file name, so a bad title outranks a bad app name.
  for (const auto& entry : as_read.apps) {
    compiled.apps.push_back(compile_entry(entry));
    if (!valid_length(compiled.apps.back())) return std::unexpected(std::string(INVALID));
  }
  for (const auto& entry : as_read.titles) {
    compiled.titles.push_back(compile_entry(entry));
    if (!valid_length(compiled.titles.back())) return std::unexpected(std::string(INVALID));
  }
  if (!std::ranges::all_of(compiled.apps, is_file_name)) {
    return std::unexpected(std::string(NOT_A_FILE_NAME));
  }
  return std::make_shared<const Exclusions>(std::move(compiled));
}

bool exclusions_match_app(const Exclusions& compiled, std::string_view path) {
  if (compiled.apps.empty()) return false;
  const std::size_t slash = path.find_last_of("\\/");
  const std::string name = fold_final_sigma(
      to_lower_full(slash == std::string_view::npos ? path : path.substr(slash + 1)));
  return std::ranges::any_of(compiled.apps,
                             [&](const std::string& entry) { return equal_folded(entry, name); });
}

bool exclusions_match_title(const Exclusions& compiled, std::string_view title) {
  if (compiled.titles.empty()) return false;
  const std::string lowered = fold_final_sigma(to_lower_full(title));
  return std::ranges::any_of(
      compiled.titles, [&](const std::string& entry) { return contains_folded(entry, lowered); });
}

}  // namespace pm
