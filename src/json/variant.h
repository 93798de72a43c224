#pragma once
// Enumerations and tagged unions as JSON carries them: a variant without payload as the string of
// its name or as a one-key object from the name to null; a variant with a payload only as a
// one-key object from its name to the payload. Only the string form of a variant without payload
// is ever written.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "json/reader.h"

namespace pm {

// The index of `name` among `names`, or "unknown variant `{}`, expected one of ...".
[[nodiscard]] std::expected<std::size_t, std::string> json_variant_index(
    std::string_view name, std::span<const std::string_view> names);

template <class Enum>
[[nodiscard]] std::expected<Enum, std::string> json_variant_from_name(
    std::string_view name, std::span<const std::string_view> names) {
  const auto index = json_variant_index(name, names);
  if (!index) return std::unexpected(index.error());
  return static_cast<Enum>(*index);
}

// How far the start of a variant took the reader.
struct JsonVariantStart {
  std::size_t index = 0;
  // Inside the one-key object, after its colon: the payload (or the null) and the closing
  // brace are still to come. Otherwise the whole variant was its name in a string.
  bool in_object = false;
};

// The parts of read_json_variant that do not depend on the payload.
[[nodiscard]] JsonResult<JsonVariantStart> begin_json_variant(
    JsonReader& reader, std::string_view what, std::span<const std::string_view> names,
    std::uint32_t with_payload);
[[nodiscard]] JsonResult<void> read_json_unit(JsonReader& reader);
[[nodiscard]] JsonResult<void> end_json_variant(JsonReader& reader);

// Reads one variant where the reader stands (blanks before it are skipped) and returns its index.
// Bit i of `with_payload` marks variant i as carrying a payload, which `read_payload(i)` reads;
// `what` names the union in "invalid type: unit variant, expected {what}".
template <class ReadPayload>
[[nodiscard]] JsonResult<std::size_t> read_json_variant(JsonReader& reader, std::string_view what,
                                                        std::span<const std::string_view> names,
                                                        std::uint32_t with_payload,
                                                        ReadPayload&& read_payload) {
  const auto start = begin_json_variant(reader, what, names, with_payload);
  if (!start) return std::unexpected(start.error());
  if (!start->in_object) return start->index;
  if (with_payload >> start->index & 1) {
    if (auto payload = read_payload(start->index); !payload)
      return std::unexpected(reader.fix_position(std::move(payload.error())));
  } else if (auto unit = read_json_unit(reader); !unit) {
    return std::unexpected(unit.error());
  }
  if (auto end = end_json_variant(reader); !end) return std::unexpected(end.error());
  return start->index;
}

// A variant of an enumeration whose variants carry nothing, such as an action or an outcome.
[[nodiscard]] JsonResult<std::size_t> read_json_unit_variant_index(
    JsonReader& reader, std::span<const std::string_view> names);

template <class Enum>
[[nodiscard]] JsonResult<Enum> read_json_unit_variant(JsonReader& reader,
                                                      std::span<const std::string_view> names) {
  const auto index = read_json_unit_variant_index(reader, names);
  if (!index) return std::unexpected(index.error());
  return static_cast<Enum>(*index);
}

}  // namespace pm
