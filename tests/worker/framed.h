#pragma once
// Frames as bytes on the wire, made by hand so that a test or a fuzzer can give the reader any
// length and any body: four length bytes, least significant first, then the body.
#include <cstdint>
#include <string>
#include <string_view>

namespace pm::test {

[[nodiscard]] inline std::string length_prefix(std::uint32_t n) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  return out;
}

// `body` behind its own length.
[[nodiscard]] inline std::string framed(std::string_view body) {
  std::string out = length_prefix(static_cast<std::uint32_t>(body.size()));
  out += body;
  return out;
}

}  // namespace pm::test
