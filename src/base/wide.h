#pragma once
// UTF-16 at the edge of the program: every Windows call takes NUL-terminated UTF-16, while text is
// UTF-8 everywhere inside. Portable, so that both targets test the same conversion; on a target
// whose wchar_t is 32 bits wide each wchar_t still holds one UTF-16 code unit.
#include <string>
#include <string_view>

namespace pm {

// The UTF-16 encoding of `utf8`. An embedded NUL is copied like any other character (and so ends
// the text for Windows); `c_str()` gives the terminating NUL at the call. Bytes that are not
// UTF-8 become U+FFFD, one per maximal invalid sequence.
[[nodiscard]] std::wstring to_wide(std::string_view utf8);
[[nodiscard]] std::u16string to_utf16(std::string_view utf8);

// UTF-8 from UTF-16 code units; an unpaired surrogate becomes U+FFFD, and so does a unit above
// 0xFFFF (possible only where wchar_t is wider than 16 bits).
[[nodiscard]] std::string string_from_wide(std::wstring_view units);
[[nodiscard]] std::string string_from_wide(std::u16string_view units);

}  // namespace pm
