/*
 * Formats strings and signed integers as compact JSON text, with one escaping template that hands
 * runs of bytes to a callable, so the std::string form and the raw buffer form escape alike.
 */
#include "json/writer.h"

#include <charconv>
#include <cstring>

namespace pm {

namespace {

// The one escaping of strings, into any place that takes runs of bytes.
template <class Put>
void escape_json_string(std::string_view text, Put&& put) {
  static constexpr char HEX[] = "0123456789abcdef";
  put("\"", 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the plain bytes since the last escape in one call; the run may be empty. For a"b the
    // calls carry the opening quote, a, the escaped quote, b and the closing quote.
    put(text.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"':
        put("\\\"", 2);
        break;
      case '\\':
        put("\\\\", 2);
        break;
      case '\b':
        put("\\b", 2);
        break;
      case '\t':
        put("\\t", 2);
        break;
      case '\n':
        put("\\n", 2);
        break;
      case '\f':
        put("\\f", 2);
        break;
      case '\r':
        put("\\r", 2);
        break;
      default: {
        const char code[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
        put(code, sizeof code);
        break;
      }
    }
  }
  put(text.data() + start, text.size() - start);
  put("\"", 1);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  escape_json_string(text, [&out](const char* bytes, std::size_t n) { out.append(bytes, n); });
}

char* write_json_string(char* out, std::string_view text) noexcept {
  escape_json_string(text, [&out](const char* bytes, std::size_t n) {
    std::memcpy(out, bytes, n);
    out += n;
  });
  return out;
}

void append_json_i64(std::string& out, std::int64_t value) {
  // The longest value, the minimum, takes 20 bytes with its sign, so the conversion cannot run out
  // of room.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

}  // namespace pm
