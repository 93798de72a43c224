#pragma once
// Fixed names that the system reports in whichever capitals it likes ("Default", "NOTEPAD").
#include <string_view>

namespace pm {

// Byte for byte after mapping ASCII capitals to lower case; names of other lengths differ.
[[nodiscard]] constexpr bool equals_ignore_ascii_case(std::string_view a,
                                                      std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace pm
