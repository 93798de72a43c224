/*
 * Converts between UTF-8 and UTF-16 through code points, using decode_utf8 and append_utf8 for the
 * UTF-8 side. One template per direction serves both string types, so wchar_t and char16_t text
 * follow the same surrogate rules.
 */
#include "base/wide.h"

#include "base/utf8.h"

namespace pm {
namespace {

template <typename Units>
Units utf16_of(std::string_view utf8) {
  using Unit = typename Units::value_type;
  Units out;
  // Enough for every input: a character never takes more UTF-16 units than it has UTF-8 bytes.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const Decoded d = decode_utf8(utf8, pos);
    pos += d.length;
    const char32_t cp = d.code_point;
    if (cp < 0x10000) {
      out.push_back(static_cast<Unit>(cp));
    } else {
      // U+1F600 gives v = 0xF600, whose upper ten bits 0x3D make D83D and whose lower ten bits
      // 0x200 make DE00.
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<Unit>(0xD800 + (v >> 10)));
      out.push_back(static_cast<Unit>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

template <typename View>
std::string utf8_of(View units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto u = static_cast<char32_t>(units[i]);
    if (u > 0xFFFF) {
      append_utf8(out, REPLACEMENT_CHARACTER);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() &&
               static_cast<char32_t>(units[i + 1]) >= 0xDC00 &&
               static_cast<char32_t>(units[i + 1]) <= 0xDFFF) {
      const auto low = static_cast<char32_t>(units[i + 1]);
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      // The low half is already used; visited again, it would count as unpaired and add a U+FFFD.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, REPLACEMENT_CHARACTER);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

}  // namespace

std::wstring to_wide(std::string_view utf8) { return utf16_of<std::wstring>(utf8); }
std::u16string to_utf16(std::string_view utf8) { return utf16_of<std::u16string>(utf8); }
std::string string_from_wide(std::wstring_view units) { return utf8_of(units); }
std::string string_from_wide(std::u16string_view units) { return utf8_of(units); }

}  // namespace pm
