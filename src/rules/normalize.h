#pragma once
// The one text normalization shared by trigger phrases, sequence words and typed commands, so
// that case and runs of white space never decide whether a command matches.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

// Splits at every run of Unicode White_Space, joins the pieces with single spaces and applies
// the default full lowercase mapping. White space alone gives the empty text.
[[nodiscard]] std::string normalize_phrase(std::string_view text);

// normalize_phrase of each entry, same count and order.
[[nodiscard]] std::vector<std::string> normalize_words(std::span<const std::string> words);

}  // namespace pm
