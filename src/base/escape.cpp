/*
 * Decodes text one code point at a time and appends it as a short escape, as itself or as a hex
 * escape; escape_debug puts quotes around that result.
 */
#include "base/escape.h"

#include <cstdio>

#include "base/unicode.h"
#include "base/utf8.h"

namespace pm {

void append_escaped_debug(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_utf8(text, pos);
    pos += d.length;
    const char32_t c = d.code_point;
    switch (c) {
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    // Testing d.valid sends malformed bytes to the hex form even where their replacement character
    // counts as printable.
    if (d.valid && is_printable(c) && !is_grapheme_extend(c)) {
      append_utf8(out, c);
      continue;
    }
    char buf[16];
    // Even eight hex digits make only 12 characters plus the NUL, which fits in buf.
    const int n = std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    out.append(buf, static_cast<std::size_t>(n));
  }
}

std::string escape_debug(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  append_escaped_debug(out, text);
  out += '"';
  return out;
}

}  // namespace pm
