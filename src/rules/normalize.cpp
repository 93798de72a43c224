#include "rules/normalize.h"

#include "base/unicode.h"
#include "base/utf8.h"
#include "rules/byte_set.h"

namespace pm {

namespace {

constexpr bool is_ascii_white_space(char c) noexcept {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Phrases and commands are nearly always ASCII, where White_Space is six bytes and the full
// lowercase mapping is the ASCII one; this path costs a fraction of the general one, which
// counts when a large rulebook normalizes thousands of phrases. Writes the normalized form of the
// ASCII text [in, in + size) at `out`, which may be `in` itself: each byte written was read first.
// Returns the length written.
std::size_t normalize_ascii(const char* in, std::size_t size, char* out) noexcept {
  std::size_t length = 0;
  bool pending_space = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = in[i];
    if (is_ascii_white_space(c)) {
      pending_space = length != 0;
      continue;
    }
    if (pending_space) out[length++] = ' ';
    pending_space = false;
    out[length++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return length;
}

}  // namespace

std::string normalize_phrase(std::string_view text) {
  if (is_ascii(text)) {
    std::string out;
    out.resize_and_overwrite(text.size(), [text](char* buffer, std::size_t) noexcept {
      return normalize_ascii(text.data(), text.size(), buffer);
    });
    return out;
  }
  std::string joined;
  joined.reserve(text.size());
  bool pending_space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_utf8(text, pos);
    // An invalid byte is not white space and stays as it is, so nothing of the text is lost.
    if (d.valid && is_white_space(d.code_point)) {
      pending_space = !joined.empty();
    } else {
      if (pending_space) joined.push_back(' ');
      pending_space = false;
      joined.append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  // Lowercasing the joined text, not each piece, lets a final sigma see the word boundary.
  return to_lower_full(joined);
}

void normalize_phrase_in_place(std::string& text) {
  if (is_ascii(text)) {
    text.resize(normalize_ascii(text.data(), text.size(), text.data()));
  } else {
    text = normalize_phrase(text);
  }
}

PhraseScan normalize_and_scan_phrase(std::string& text) {
  if (!is_ascii(text)) {
    text = normalize_phrase(text);
    return {};
  }
  // normalize_ascii's loop, also gathering the byte set and the bytes outside 0x20 to 0x7E.
  char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t length = 0;
  bool pending_space = false;
  bool control = false;
  std::uint64_t even = 0;
  std::uint64_t odd = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (is_ascii_white_space(c)) {
      pending_space = length != 0;
      continue;
    }
    if (pending_space) {
      data[length++] = ' ';
      even |= BYTE_SET_BITS[' '];
    }
    pending_space = false;
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    control |= static_cast<unsigned char>(lower) < 0x20 || lower == 0x7F;
    odd |= BYTE_SET_BITS[static_cast<unsigned char>(lower)];
    data[length++] = lower;
  }
  text.resize(length);
  return PhraseScan{!control, even | odd};
}

std::vector<std::string> normalize_words(std::span<const std::string> words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const auto& word : words) out.push_back(normalize_phrase(word));
  return out;
}

}  // namespace pm
