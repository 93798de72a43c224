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

// Replaces `text` with normalize_phrase(text), reusing its buffer when the text is ASCII, where
// normalizing never lengthens it: the compiler normalizes thousands of phrases that it then
// keeps.
void normalize_phrase_in_place(std::string& text);

// normalize_phrase of each entry, same count and order.
[[nodiscard]] std::vector<std::string> normalize_words(std::span<const std::string> words);

}  // namespace pm
