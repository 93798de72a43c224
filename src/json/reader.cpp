/*
 * Walks JSON text with a single cursor, pos_, and either yields values or checks and passes over
 * them. A caller looks at the byte skip_whitespace returns, then calls the matching parse; arrays
 * and objects are walked with enter, next_element or next_key for each member, and end_array or
 * end_object. Strings come back as views into the text, or into the shared buffer scratch_ once an
 * escape has to be decoded. Errors take their line and column from the cursor, so whether a byte
 * is eaten before or after an error is built decides the position reported.
 */
#include "json/reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "base/escape.h"
#include "base/utf8.h"
#include "json/messages.h"

namespace pm {

namespace {

// Takes an int so that the result of peek(), END included, can be tested directly.
[[nodiscard]] constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// What a byte inside a string asks of the scanner: nothing, a closer look (quote, backslash,
// control character), or a UTF-8 check at the end.
enum StringByte : unsigned char { PLAIN = 0, SPECIAL = 1, HIGH = 2 };
// Scanning loops stop at SPECIAL before merging a byte's kind, so a merged value other than zero
// can only mean that a HIGH byte was seen.
constexpr auto STRING_BYTES = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 0x20; ++b) table[static_cast<std::size_t>(b)] = SPECIAL;
  table['"'] = table['\\'] = SPECIAL;
  for (int b = 0x80; b < 0x100; ++b) table[static_cast<std::size_t>(b)] = HIGH;
  return table;
}();

[[nodiscard]] constexpr int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Rough decimal exponent of a number's lexeme, enough to tell an overflow from an underflow
// when the conversion reports the value out of range.
[[nodiscard]] long long decimal_magnitude(std::string_view lexeme) noexcept {
  // "123e400" has three integer digits and gives 2 + 400 = 402; "0.001e-400" gives -3 - 400 =
  // -403. Only the sign of the result matters to parse_number.
  std::size_t i = 0;
  if (i < lexeme.size() && lexeme[i] == '-') ++i;
  long long magnitude = 0;
  bool seen_significant = false;
  long long int_digits = 0;
  for (; i < lexeme.size() && is_digit(lexeme[i]); ++i) {
    if (lexeme[i] != '0') seen_significant = true;
    if (seen_significant) ++int_digits;
  }
  if (seen_significant) {
    magnitude = int_digits - 1;
  } else {
    magnitude = 0;
    if (i < lexeme.size() && lexeme[i] == '.') {
      std::size_t j = i + 1;
      long long zeros = 0;
      while (j < lexeme.size() && lexeme[j] == '0') ++zeros, ++j;
      // The exponent of the first significant digit: "0.001" has two zeros after the point, hence
      // -3.
      magnitude = -zeros - 1;
    }
  }
  while (i < lexeme.size() && lexeme[i] != 'e' && lexeme[i] != 'E') ++i;
  if (i < lexeme.size()) {
    ++i;
    bool negative = false;
    if (i < lexeme.size() && (lexeme[i] == '+' || lexeme[i] == '-')) negative = lexeme[i++] == '-';
    long long exponent = 0;
    // The cap keeps a long run of exponent digits from overflowing the arithmetic.
    for (; i < lexeme.size() && is_digit(lexeme[i]); ++i)
      exponent = std::min<long long>(exponent * 10 + (lexeme[i] - '0'), 1LL << 40);
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

std::string JsonError::text() const {
  // An error that has not been given a position yet is shown as its message alone.
  if (!position) return message;
  std::string out = message;
  out += " at line ";
  out += std::to_string(position->line);
  out += " column ";
  out += std::to_string(position->column);
  return out;
}

JsonPosition JsonReader::position_of(std::size_t index) const noexcept {
  std::size_t start_of_line = index;
  while (start_of_line > 0 && text_[start_of_line - 1] != '\n') --start_of_line;
  std::size_t line = 1;
  for (std::size_t i = 0; i < start_of_line; ++i)
    if (text_[i] == '\n') ++line;
  return JsonPosition{line, index - start_of_line};
}

JsonPosition JsonReader::position() const noexcept { return position_of(pos_); }

JsonPosition JsonReader::peek_position() const noexcept {
  // One byte further than position(), so that a byte only peeked at is the one named; at the end
  // of the text the index stays at the end.
  return position_of(std::min(text_.size(), pos_ + 1));
}

JsonError JsonReader::error(std::string_view message) const {
  return JsonError{std::string(message), position()};
}

JsonError JsonReader::peek_error(std::string_view message) const {
  return JsonError{std::string(message), peek_position()};
}

// A position set where the error arose is more exact than the cursor's present one, so it is kept.
JsonError JsonReader::fix_position(JsonError error) const {
  if (!error.position) error.position = position();
  return error;
}

// --- Strings ---------------------------------------------------------------------------------

JsonResult<std::uint16_t> JsonReader::decode_hex_escape() {
  // With fewer than four bytes left the cursor goes to the end, and the error is reported there.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return std::unexpected(error(JSON_EOF_WHILE_PARSING_STRING));
  }
  unsigned value = 0;
  bool valid = true;
  // All four bytes are examined and consumed even after a bad one, so an invalid escape is always
  // reported behind its fourth digit.
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(text_[pos_ + static_cast<std::size_t>(i)]);
    if (digit < 0) valid = false;
    value = value * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
  }
  pos_ += 4;
  if (!valid) return std::unexpected(error(JSON_INVALID_ESCAPE));
  return static_cast<std::uint16_t>(value);
}

// Expects the backslash to be eaten already, and appends the decoded character to scratch_, which
// parse_string has prepared.
JsonResult<void> JsonReader::parse_escape() {
  const int c = next();
  switch (c) {
    case END:
      return std::unexpected(error(JSON_EOF_WHILE_PARSING_STRING));
    case '"':
      scratch_ += '"';
      return {};
    case '\\':
      scratch_ += '\\';
      return {};
    case '/':
      scratch_ += '/';
      return {};
    case 'b':
      scratch_ += '\b';
      return {};
    case 'f':
      scratch_ += '\f';
      return {};
    case 'n':
      scratch_ += '\n';
      return {};
    case 'r':
      scratch_ += '\r';
      return {};
    case 't':
      scratch_ += '\t';
      return {};
    case 'u':
      break;
    default:
      return std::unexpected(error(JSON_INVALID_ESCAPE));
  }
  const auto first = decode_hex_escape();
  if (!first) return std::unexpected(first.error());
  const unsigned n1 = *first;
  // A trailing surrogate cannot come first.
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) return std::unexpected(error(JSON_LONE_LEADING_SURROGATE));
  // Outside the surrogate range the 16-bit unit is itself the code point.
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    append_utf8(scratch_, n1);
    return {};
  }
  // A leading surrogate must be followed at once by the escape of a trailing one.
  for (const char expected : {'\\', 'u'}) {
    const int c2 = peek();
    if (c2 == END) return std::unexpected(error(JSON_EOF_WHILE_PARSING_STRING));
    // Eaten before the comparison, so that the error position covers the byte that did not match.
    eat();
    if (c2 != expected) return std::unexpected(error(JSON_UNEXPECTED_END_OF_HEX_ESCAPE));
  }
  const auto second = decode_hex_escape();
  if (!second) return std::unexpected(second.error());
  const unsigned n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return std::unexpected(error(JSON_LONE_LEADING_SURROGATE));
  append_utf8(scratch_, 0x10000 + (((n1 - 0xD800) << 10) | (n2 - 0xDC00)));
  return {};
}

// The cursor must stand on the opening quote. A string without escapes is returned as a view into
// the text with no copy; one with escapes is built in scratch_, and that view lasts only until the
// next string with an escape clears the buffer.
JsonResult<std::string_view> JsonReader::parse_string() {
  eat();
  const std::size_t n = text_.size();
  std::size_t start = pos_;
  bool copied = false;
  bool high = false;
  for (;;) {
    unsigned char seen = 0;
    while (pos_ < n) {
      const unsigned char kind = STRING_BYTES[static_cast<unsigned char>(text_[pos_])];
      if (kind == SPECIAL) break;
      seen |= kind;
      ++pos_;
    }
    high |= seen != 0;
    // The table marks every byte that can end the scan, so running out of text here means the
    // closing quote is missing.
    if (pos_ == n) return std::unexpected(error(JSON_EOF_WHILE_PARSING_STRING));
    const char b = text_[pos_];
    const std::string_view segment = text_.substr(start, pos_ - start);
    if (b == '"') {
      ++pos_;
      std::string_view result = segment;
      // The run after the last escape has not been copied yet and must be added before scratch_ is
      // the whole string.
      if (copied) {
        scratch_ += segment;
        result = scratch_;
      }
      // Checked once over the finished string, and only if a raw byte of 0x80 or above was seen;
      // ASCII text needs no check.
      if (high && !is_valid_utf8(result)) return std::unexpected(error(JSON_INVALID_CODE_POINT));
      return result;
    }
    if (b == '\\') {
      // Cleared only at the first escape, since later ones in the same string add to what is
      // already there.
      if (!copied) scratch_.clear();
      copied = true;
      scratch_ += segment;
      ++pos_;
      if (auto r = parse_escape(); !r) return std::unexpected(r.error());
      // The next plain run starts behind the escape, whose decoded form is already in scratch_.
      start = pos_;
      continue;
    }
    ++pos_;
    return std::unexpected(error(JSON_CONTROL_CHARACTER));
  }
}

// --- Numbers ---------------------------------------------------------------------------------

JsonResult<JsonNumber> JsonReader::parse_number() {
  // Kept so that the whole lexeme, sign included, can be cut out for the conversion to double or
  // for a wide integer.
  const std::size_t start = pos_;
  bool positive = true;
  if (peek() == '-') {
    eat();
    positive = false;
  }
  const int first = next();
  if (first == END) return std::unexpected(error(JSON_EOF_WHILE_PARSING_VALUE));
  std::uint64_t significand = 0;
  // True once any digit before the exponent is not zero. It decides whether a huge positive
  // exponent means infinity or still zero.
  bool nonzero = false;
  bool is_float = false;
  bool wide = false;
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
  if (first == '0') {
    // A leading zero must stand alone: `01` is refused, while `0`, `0.5` and `0e1` go on.
    if (is_digit(peek())) return std::unexpected(peek_error(JSON_INVALID_NUMBER));
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    nonzero = true;
    while (is_digit(peek())) {
      const auto digit = static_cast<std::uint64_t>(peek() - '0');
      // Tested before multiplying, so the value never wraps. MAX ends in 5, so
      // 18446744073709551615 still fits and 18446744073709551616 turns wide. Later digits are
      // still eaten, though no longer added.
      if (!wide && (significand > MAX / 10 || (significand == MAX / 10 && digit > MAX % 10)))
        wide = true;  // too long for 64 bits: an integer is then kept as its text
      if (!wide) significand = significand * 10 + digit;
      eat();
    }
  } else {
    return std::unexpected(error(JSON_INVALID_NUMBER));
  }
  if (peek() == '.') {
    eat();
    is_float = true;
    // At least one digit must follow the point, so `1.` is an error, worded differently at the end
    // of the text.
    if (!is_digit(peek()))
      return std::unexpected(
          peek_error(peek() == END ? JSON_EOF_WHILE_PARSING_VALUE : JSON_INVALID_NUMBER));
    while (is_digit(peek())) {
      nonzero |= peek() != '0';
      eat();
    }
  }
  if (peek() == 'e' || peek() == 'E') {
    eat();
    is_float = true;
    bool positive_exponent = true;
    if (peek() == '+' || peek() == '-') positive_exponent = next() == '+';
    const int e = next();
    if (e == END) return std::unexpected(error(JSON_EOF_WHILE_PARSING_VALUE));
    if (!is_digit(e)) return std::unexpected(error(JSON_INVALID_NUMBER));
    std::int64_t exponent = e - '0';
    while (is_digit(peek())) {
      const int digit = peek() - '0';
      eat();
      // Also tested before multiplying: 214748364 followed by 7 is the largest exponent that
      // passes, and followed by 8 it leaves the loop.
      if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
        // An exponent beyond 32 bits: infinity is an error, anything else is zero.
        if (nonzero && positive_exponent) return std::unexpected(error(JSON_NUMBER_OUT_OF_RANGE));
        while (is_digit(peek())) eat();
        // Reached by `0e99999999999` and `1e-99999999999`; the remaining digits are eaten first so
        // that the cursor ends behind the number.
        JsonNumber zero;
        zero.kind = JsonNumber::Kind::Float;
        zero.float_value = positive ? 0.0 : -0.0;
        return zero;
      }
      exponent = exponent * 10 + digit;
    }
  }
  JsonNumber number;
  const std::string_view lexeme = text_.substr(start, pos_ - start);
  if (!is_float) {
    if (positive && !wide) {
      number.kind = JsonNumber::Kind::Unsigned;
      number.unsigned_value = significand;
      return number;
    }
    // The bound is 2^63, one more than the largest positive int64, because -9223372036854775808
    // fits.
    if (!positive && !wide && significand != 0 && significand <= (MAX >> 1) + 1) {
      number.kind = JsonNumber::Kind::Negative;
      // Negating while unsigned avoids signed overflow for 2^63, and the cast then gives the
      // minimum int64.
      number.negative_value = static_cast<std::int64_t>(0 - significand);
      return number;
    }
    // Takes what fits neither integer kind, such as -9223372036854775809, whose digits fit 64
    // unsigned bits but whose negative does not fit a signed one.
    if (significand != 0 || wide) {
      number.kind = JsonNumber::Kind::Wide;
      number.wide_text = lexeme;
      return number;
    }
    // Negative zero has no integer of its own: it is the float.
  }
  // Converted from the lexeme rather than from `significand`, which lacks the fraction and, for a
  // wide number, the later digits.
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  (void)ptr;
  // std::from_chars reports overflow and underflow with the same code and leaves `value`
  // unchanged, so the size of the lexeme tells them apart: `1e400` is an error and `1e-400`
  // becomes a zero with its sign.
  if (ec == std::errc::result_out_of_range) {
    if (decimal_magnitude(lexeme) > 0) return std::unexpected(error(JSON_NUMBER_OUT_OF_RANGE));
    value = positive ? 0.0 : -0.0;
  }
  if (std::isinf(value)) return std::unexpected(error(JSON_NUMBER_OUT_OF_RANGE));
  number.kind = JsonNumber::Kind::Float;
  number.float_value = value;
  return number;
}

// The caller has eaten the first letter, so `rest` is "ull" for null. What follows the word is not
// looked at: the next structural read deals with it.
JsonResult<void> JsonReader::parse_ident(std::string_view rest) {
  for (const char expected : rest) {
    const int c = next();
    if (c == END) return std::unexpected(error(JSON_EOF_WHILE_PARSING_VALUE));
    if (c != static_cast<unsigned char>(expected))
      return std::unexpected(error(JSON_EXPECTED_IDENT));
  }
  return {};
}

// A scalar is really parsed, so the message can show its value, and a syntax error inside it takes
// precedence over the wrong type.
JsonError JsonReader::invalid_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
    case 'n':
      eat();
      if (auto r = parse_ident("ull"); !r) return r.error();
      found = "null";
      break;
    case 't':
      eat();
      if (auto r = parse_ident("rue"); !r) return r.error();
      found = "boolean `true`";
      break;
    case 'f':
      eat();
      if (auto r = parse_ident("alse"); !r) return r.error();
      found = "boolean `false`";
      break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      const auto number = parse_number();
      if (!number) return number.error();
      found = describe_json_number(*number);
      break;
    }
    case '"': {
      const auto s = parse_string();
      if (!s) return s.error();
      found = "string " + escape_debug(*s);
      break;
    }
    case '[':
      // The bracket is not eaten and the contents are not checked: naming the kind is enough for
      // the message.
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    default:
      // The end of the text lands here too, which is why wrong_kind tests for it beforehand.
      return peek_error(JSON_EXPECTED_VALUE);
  }
  return error(json_invalid_type(found, expected));
}

// --- Skipping --------------------------------------------------------------------------------

JsonResult<void> JsonReader::skip_escape() {
  // Accepts the same escapes as parse_escape but writes nothing, so scratch_ and a view into it
  // stay intact.
  const int c = next();
  switch (c) {
    case END:
      return std::unexpected(error(JSON_EOF_WHILE_PARSING_STRING));
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return {};
    case 'u': {
      // Any four hex digits will do: whether they pair up matters only to a reader of the text.
      const auto r = decode_hex_escape();
      if (!r) return std::unexpected(r.error());
      return {};
    }
    default:
      return std::unexpected(error(JSON_INVALID_ESCAPE));
  }
}

// The counterpart of parse_string for text nobody will read: the same scan and UTF-8 check,
// without decoding.
JsonResult<void> JsonReader::skip_string() {
  eat();
  const std::size_t n = text_.size();
  const std::size_t start = pos_;
  unsigned char seen = 0;
  for (;;) {
    while (pos_ < n) {
      const unsigned char kind = STRING_BYTES[static_cast<unsigned char>(text_[pos_])];
      if (kind == SPECIAL) break;
      seen |= kind;
      ++pos_;
    }
    if (pos_ == n) return std::unexpected(error(JSON_EOF_WHILE_PARSING_STRING));
    if (text_[pos_] == '"') {
      ++pos_;
      // Escapes are ASCII and decode to whole characters, so the raw bytes are UTF-8 exactly
      // when the text they stand for is.
      if (seen != 0 && !is_valid_utf8(text_.substr(start, pos_ - 1 - start)))
        return std::unexpected(error(JSON_INVALID_CODE_POINT));
      return {};
    }
    if (text_[pos_] == '\\') {
      ++pos_;
      // Stepping over the escape as a unit keeps an escaped quote from ending the string.
      if (auto r = skip_escape(); !r) return r;
      continue;
    }
    return std::unexpected(error(JSON_CONTROL_CHARACTER));
  }
}

// Checks the grammar only and converts nothing, so `1e999` passes here although parse_number
// refuses it as out of range.
JsonResult<void> JsonReader::skip_number() {
  if (peek() == '-') eat();
  const int first = next();
  if (first == '0') {
    if (is_digit(peek())) return std::unexpected(peek_error(JSON_INVALID_NUMBER));
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek())) eat();
  } else {
    return std::unexpected(error(JSON_INVALID_NUMBER));
  }
  if (peek() == '.') {
    eat();
    if (!is_digit(peek())) return std::unexpected(peek_error(JSON_INVALID_NUMBER));
    while (is_digit(peek())) eat();
  }
  if (peek() == 'e' || peek() == 'E') {
    eat();
    if (peek() == '+' || peek() == '-') eat();
    if (!is_digit(next())) return std::unexpected(error(JSON_INVALID_NUMBER));
    while (is_digit(peek())) eat();
  }
  return {};
}

JsonResult<void> JsonReader::skip_value() {
  // Open brackets on a stack of our own, so that nesting costs no recursion.
  std::vector<char> open;
  // Each turn takes one scalar or one opening bracket, then closes what ends there and, inside an
  // object, reads the next key and colon. For `[1,{"a":2}]` the turns start at `[`, `1`, `{` and
  // `2`; the last one closes both brackets and returns.
  for (;;) {
    const int c = skip_whitespace();
    bool opened = false;
    switch (c) {
      case END:
        return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_VALUE));
      case 'n':
        eat();
        if (auto r = parse_ident("ull"); !r) return r;
        break;
      case 't':
        eat();
        if (auto r = parse_ident("rue"); !r) return r;
        break;
      case 'f':
        eat();
        if (auto r = parse_ident("alse"); !r) return r;
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (auto r = skip_number(); !r) return r;
        break;
      case '"':
        if (auto r = skip_string(); !r) return r;
        break;
      case '[':
      case '{':
        eat();
        open.push_back(static_cast<char>(c));
        opened = true;
        break;
      default:
        return std::unexpected(peek_error(JSON_EXPECTED_VALUE));
    }
    // No bracket is open, so the scalar just read was the whole value.
    if (open.empty()) return {};
    // After a value (or just inside a bracket): close brackets until a comma or a new element.
    bool accept_comma = !opened;
    for (;;) {
      const char frame = open.back();
      const int d = skip_whitespace();
      // Right after an opening bracket a comma is not taken as a separator. In `[,1]` it is left
      // for the next turn, which finds no value there.
      if (d == ',' && accept_comma) {
        eat();
        break;
      }
      if ((d == ']' && frame == '[') || (d == '}' && frame == '{')) {
        eat();
        open.pop_back();
        if (open.empty()) return {};
        // The container just closed is itself a member of the one around it, so a comma may
        // follow.
        accept_comma = true;
        continue;
      }
      if (d == END)
        return std::unexpected(
            peek_error(frame == '[' ? JSON_EOF_WHILE_PARSING_LIST : JSON_EOF_WHILE_PARSING_OBJECT));
      // After a complete value only a comma or the matching bracket is allowed; without this test
      // `[1 2]` would pass.
      if (accept_comma)
        return std::unexpected(peek_error(frame == '[' ? JSON_EXPECTED_LIST_COMMA_OR_END
                                                       : JSON_EXPECTED_OBJECT_COMMA_OR_END));
      break;
    }
    // In an object the key and colon are taken here, so the next turn starts at the value. This
    // also refuses `{"a":1,}`, where a bracket stands in place of a key.
    if (open.back() == '{') {
      const int k = skip_whitespace();
      if (k == END) return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_OBJECT));
      if (k != '"') return std::unexpected(peek_error(JSON_KEY_MUST_BE_A_STRING));
      if (auto r = skip_string(); !r) return r;
      if (auto r = parse_colon(); !r) return r;
    }
  }
}

// --- Structure -------------------------------------------------------------------------------

JsonResult<void> JsonReader::enter() {
  // depth_ counts down the levels left and never goes below 1. The test comes before the bracket
  // is eaten, so the error points at the bracket that goes too deep.
  if (depth_ == 1) return std::unexpected(peek_error(JSON_RECURSION_LIMIT_EXCEEDED));
  --depth_;
  eat();
  return {};
}

// True leaves the cursor at the element's first byte; false leaves the `]` unread for end_array.
// The caller starts `first` as true and passes the same variable for the whole array.
JsonResult<bool> JsonReader::next_element(bool& first) {
  int c = skip_whitespace();
  if (c == ']') return false;
  if (c == ',' && !first) {
    eat();
    c = skip_whitespace();
  } else if (c == END) {
    return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_LIST));
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(JSON_EXPECTED_LIST_COMMA_OR_END));
  }
  // Only reachable after a comma, since a bracket without one has returned false above.
  if (c == ']') return std::unexpected(peek_error(JSON_TRAILING_COMMA));
  if (c == END) return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  return true;
}

// Works like next_element, but true also guarantees that a quote comes next, so the caller can
// read the key as a string without testing.
JsonResult<bool> JsonReader::next_key(bool& first) {
  int c = skip_whitespace();
  if (c == '}') return false;
  if (c == ',' && !first) {
    eat();
    c = skip_whitespace();
  } else if (c == END) {
    return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_OBJECT));
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(JSON_EXPECTED_OBJECT_COMMA_OR_END));
  }
  if (c == '"') return true;
  if (c == '}') return std::unexpected(peek_error(JSON_TRAILING_COMMA));
  if (c == END) return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  return std::unexpected(peek_error(JSON_KEY_MUST_BE_A_STRING));
}

// Only the colon and the blanks before it are consumed; the value's reader skips those after it.
JsonResult<void> JsonReader::parse_colon() {
  const int c = skip_whitespace();
  if (c == ':') {
    eat();
    return {};
  }
  if (c == END) return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_OBJECT));
  return std::unexpected(peek_error(JSON_EXPECTED_COLON));
}

// Eats the bracket next_element left. A caller that stops after a fixed number of elements gets an
// error if more follow: `[1,2,3]` after two gives trailing characters, `[1,2,]` a trailing comma.
JsonResult<void> JsonReader::end_array() {
  const int c = skip_whitespace();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    return std::unexpected(
        peek_error(skip_whitespace() == ']' ? JSON_TRAILING_COMMA : JSON_TRAILING_CHARACTERS));
  }
  if (c == END) return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_LIST));
  return std::unexpected(peek_error(JSON_TRAILING_CHARACTERS));
}

JsonResult<void> JsonReader::end_object() {
  const int c = skip_whitespace();
  if (c == '}') {
    eat();
    return {};
  }
  // Reported without looking at what follows the comma.
  if (c == ',') return std::unexpected(peek_error(JSON_TRAILING_COMMA));
  if (c == END) return std::unexpected(peek_error(JSON_EOF_WHILE_PARSING_OBJECT));
  return std::unexpected(peek_error(JSON_TRAILING_CHARACTERS));
}

// Called after the outermost value; only blanks may remain, so `1 2` fails at the `2`.
JsonResult<void> JsonReader::end_of_text() {
  if (skip_whitespace() == END) return {};
  return std::unexpected(peek_error(JSON_TRAILING_CHARACTERS));
}

}  // namespace pm
