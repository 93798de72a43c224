/*
 * Reads enumerations and tagged unions from JSON in steps, so that the template in the header adds
 * little more than the payload call. begin_json_variant consumes either the whole string form or
 * the object up to its colon. For the object, the caller then reads the payload or calls
 * read_json_unit, and finishes with end_json_variant. Names become positions in the caller's list,
 * and the first failure ends the read.
 */
#include "json/variant.h"

#include <optional>

#include "json/messages.h"

namespace pm {

namespace {

// Compares exact bytes from the front, so the lowest index wins among duplicate names.
[[nodiscard]] std::optional<std::size_t> find_name(
    std::string_view name, std::span<const std::string_view> names) noexcept {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return std::nullopt;
}

// The name in a string; an unknown name is reported at its closing quote.
[[nodiscard]] JsonResult<std::size_t> read_name(JsonReader& reader,
                                                std::span<const std::string_view> names) {
  const auto name = reader.parse_string();
  if (!name) return std::unexpected(name.error());
  // The optional is tested for presence, so index 0 counts as a hit too.
  if (const auto index = find_name(*name, names)) return *index;
  return std::unexpected(reader.error(json_unknown_variant(*name, names)));
}

}  // namespace

std::expected<std::size_t, std::string> json_variant_index(
    std::string_view name, std::span<const std::string_view> names) {
  if (const auto index = find_name(name, names)) return *index;
  return std::unexpected(json_unknown_variant(name, names));
}

JsonResult<JsonVariantStart> begin_json_variant(JsonReader& reader, std::string_view what,
                                                std::span<const std::string_view> names,
                                                std::uint32_t with_payload) {
  const int c = reader.skip_whitespace();
  if (c == '"') {
    const auto index = read_name(reader, names);
    if (!index) return std::unexpected(index.error());
    // Bit i of the mask belongs to names[i]: with mask 0b100 the bare string of variant 2 is
    // refused, as its payload is missing, while variant 1 passes. The mask has 32 bits, so the
    // index must stay below 32.
    if (with_payload >> *index & 1)
      return std::unexpected(reader.error(json_invalid_type("unit variant", what)));
    return JsonVariantStart{*index, false};
  }
  if (c == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (c != '{') return std::unexpected(reader.peek_error(JSON_EXPECTED_VALUE));

  if (auto entered = reader.enter(); !entered) return std::unexpected(entered.error());
  const int k = reader.skip_whitespace();
  if (k == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (k == '}') return std::unexpected(reader.peek_error(JSON_EXPECTED_VALUE));
  if (k != '"') return std::unexpected(reader.peek_error(JSON_KEY_MUST_BE_A_STRING));
  const auto index = read_name(reader, names);
  if (!index) return std::unexpected(index.error());
  if (auto colon = reader.parse_colon(); !colon) return std::unexpected(colon.error());
  return JsonVariantStart{*index, true};
}

JsonResult<void> read_json_unit(JsonReader& reader) {
  const int v = reader.skip_whitespace();
  if (v == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (v != 'n') return std::unexpected(reader.invalid_type("unit"));
  // Only the peeked n is consumed here, which leaves parse_ident the rest of null to match.
  reader.eat();
  return reader.parse_ident("ull");
}

// Pairs with the enter() in begin_json_variant, so it is called only for the object form, once the
// value has been consumed.
JsonResult<void> end_json_variant(JsonReader& reader) {
  reader.leave();
  const int e = reader.skip_whitespace();
  if (e == '}') {
    reader.eat();
    return {};
  }
  // Only blanks and the closing brace may follow: a second key is no value of the variant.
  if (e == JsonReader::END) return std::unexpected(reader.error(JSON_EOF_WHILE_PARSING_OBJECT));
  return std::unexpected(reader.error(JSON_EXPECTED_VALUE));
}

JsonResult<std::size_t> read_json_unit_variant_index(JsonReader& reader,
                                                     std::span<const std::string_view> names) {
  // The name alone is the form that is written, and so the one to read first.
  if (reader.skip_whitespace() == '"') return read_name(reader, names);
  // With a zero mask every variant is a unit: the callback never runs and the empty `what` reaches
  // no message.
  return read_json_variant(reader, {}, names, 0, [](std::size_t) { return JsonResult<void>{}; });
}

}  // namespace pm
