/*
 * Words the errors about a record's keys, which are identified by their position in its table.
 */
#include "rules/document_shapes.h"

namespace pm {

std::string RecordShape::unknown_field(std::string_view key) const {
  std::string message = "unknown field `";
  message += key;
  message += "`, expected ";
  // The wording depends on the number of keys: `a`, then `a` or `b`, then one of `a`, `b`, `c`.
  if (key_count == 1) {
    message += '`';
    message += keys[0];
    message += '`';
  } else if (key_count == 2) {
    message += '`';
    message += keys[0];
    message += "` or `";
    message += keys[1];
    message += '`';
  } else {
    message += "one of ";
    for (std::size_t i = 0; i < key_count; ++i) {
      if (i) message += ", ";
      message += '`';
      message += keys[i];
      message += '`';
    }
  }
  return message;
}

std::string RecordShape::duplicate_field(std::size_t index) const {
  std::string message = "duplicate field `";
  message += keys[index];
  message += '`';
  return message;
}

// Bit i of `seen` stands for keys[i]. With required 0b011 and seen 0b010, key 0 is reported; with
// several missing, the first in table order is named.
std::optional<std::string> RecordShape::missing_field(std::uint32_t seen) const {
  for (std::size_t i = 0; i < key_count; ++i) {
    if ((required >> i & 1) && !(seen >> i & 1)) {
      std::string message = "missing field `";
      message += keys[i];
      message += '`';
      return message;
    }
  }
  return std::nullopt;
}

std::string RecordShape::invalid_length(std::size_t index) const {
  std::string message = "invalid length ";
  message += std::to_string(index);
  message += ", expected ";
  message += array_name;
  return message;
}

}  // namespace pm
