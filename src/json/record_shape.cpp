/*
 * Words a record's failures from its key table; only missing_field also decides whether there is
 * one.
 */
#include "json/record_shape.h"

#include <bit>

#include "json/messages.h"

namespace pm {

std::string RecordKeys::unknown_field(std::string_view key) const {
  return json_unknown_field(key, names);
}

std::string RecordKeys::duplicate_field(std::size_t index) const {
  return json_duplicate_field(names[index]);
}

std::optional<std::string> RecordKeys::missing_field(std::uint32_t seen) const {
  const std::uint32_t missing = required & ~seen;
  if (missing == 0) return std::nullopt;
  // The lowest set bit is the earliest key: required 0b1101 with seen 0b0001 leaves 0b1100, naming
  // key 2. Zero must return before this, as countr_zero would give 32, past the names.
  return json_missing_field(names[static_cast<std::size_t>(std::countr_zero(missing))]);
}

std::string RecordKeys::invalid_length(std::size_t index) const {
  return json_invalid_length(index, name, names.size());
}

}  // namespace pm
