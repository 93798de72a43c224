#pragma once
// The one text normalization shared by trigger phrases, sequence words and typed commands, so
// that case and runs of white space never decide whether a command matches.
#include <cstdint>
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

// What the compiler checks of a phrase it keeps, learnt while normalizing it.
struct PhraseScan {
  bool printable_ascii = false;  // every byte of the normalized text is from 0x20 to 0x7E
  std::uint64_t byte_set = 0;    // byte_set_of the normalized text; only with printable_ascii
};

// normalize_phrase_in_place, and the scan of the result: one pass over an ASCII text, where the
// compiler meets thousands of phrases.
[[nodiscard]] PhraseScan normalize_and_scan_phrase(std::string& text);

// normalize_phrase of each entry, same count and order.
[[nodiscard]] std::vector<std::string> normalize_words(std::span<const std::string> words);

}  // namespace pm
