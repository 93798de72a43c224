// Lowercasing and trimming take any bytes: invalid UTF-8 is kept, never read past the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string lower = pm::to_lower_full(text);
  if (pm::is_valid_utf8(text) && !pm::is_valid_utf8(lower)) __builtin_trap();
  (void)pm::trim_white_space(text);
  return 0;
}
