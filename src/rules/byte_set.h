#pragma once
// The byte values that occur in a text, folded onto 64 bits: the letters, digits and the space
// one bit each, the rest of ASCII shared among 26 bits, every byte above ASCII on the top bit.
// Folding only merges values, so a value whose bit is clear is missing from the text. The
// compiler stores one per phrase so that the suggestions can rule a phrase out without reading
// it.
#include <array>
#include <cstdint>
#include <string_view>

namespace pm {

inline constexpr std::uint64_t BYTE_SET_NON_ASCII = std::uint64_t{1} << 63;

inline constexpr std::array<std::uint64_t, 256> BYTE_SET_BITS = [] {
  std::array<std::uint64_t, 256> bits{};
  for (unsigned c = 0; c < 256; ++c) {
    unsigned bit = 0;
    if (c >= 0x80) {
      bit = 63;
    } else if (c >= 'a' && c <= 'z') {
      bit = c - 'a';
    } else if (c >= '0' && c <= '9') {
      bit = 26 + (c - '0');
    } else if (c == ' ') {
      bit = 36;
    } else {
      bit = 37 + c % 26;
    }
    bits[c] = std::uint64_t{1} << bit;
  }
  return bits;
}();

[[nodiscard]] inline std::uint64_t byte_set_of(std::string_view text) noexcept {
  // Two accumulators, so that successive bytes do not wait on each other.
  std::uint64_t even = 0;
  std::uint64_t odd = 0;
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    even |= BYTE_SET_BITS[static_cast<unsigned char>(text[i])];
    odd |= BYTE_SET_BITS[static_cast<unsigned char>(text[i + 1])];
  }
  if (i < text.size()) even |= BYTE_SET_BITS[static_cast<unsigned char>(text[i])];
  return even | odd;
}

}  // namespace pm
