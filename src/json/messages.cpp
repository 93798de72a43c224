/*
 * Builds the message texts for records that do not match their expected shape. The public
 * functions only join strings and hold no state; positions are added elsewhere. Three private
 * helpers keep the quoting, the "one of" list and the found-and-expected form the same wherever
 * they appear.
 */
#include "json/messages.h"

namespace pm {

namespace {

void append_quoted(std::string& out, std::string_view name) {
  out += '`';
  out += name;
  out += '`';
}

// Writes the "one of" form whatever the count; the choice of a shorter form for one or two names
// is left to json_name_list.
void append_every_name(std::string& out, std::span<const std::string_view> names) {
  out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    append_quoted(out, names[i]);
  }
}

// `kind` brings its own colon and blank, so nothing is put between it and `found`.
std::string found_and_expected(std::string_view kind, std::string_view found,
                               std::string_view expected) {
  std::string message(kind);
  message += found;
  message += ", expected ";
  message += expected;
  return message;
}

}  // namespace

std::string json_name_list(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 1) {
    append_quoted(out, names[0]);
  } else if (names.size() == 2) {
    append_quoted(out, names[0]);
    out += " or ";
    append_quoted(out, names[1]);
  } else {
    // An empty list also comes here and gives just "one of " with no name after it.
    append_every_name(out, names);
  }
  return out;
}

std::string json_unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  std::string message = "unknown field `";
  message += key;
  message += "`, expected ";
  message += json_name_list(keys);
  return message;
}

std::string json_duplicate_field(std::string_view key) {
  std::string message = "duplicate field `";
  message += key;
  message += '`';
  return message;
}

std::string json_missing_field(std::string_view key) {
  std::string message = "missing field `";
  message += key;
  message += '`';
  return message;
}

// Index 1, record "pair" and count 2 give "invalid length 1, expected pair with 2 elements".
std::string json_invalid_length(std::size_t index, std::string_view record, std::size_t count) {
  std::string message = "invalid length ";
  message += std::to_string(index);
  message += ", expected ";
  message += record;
  message += " with ";
  message += std::to_string(count);
  message += count == 1 ? " element" : " elements";
  return message;
}

std::string json_unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string message = "unknown variant `";
  message += name;
  message += "`, expected ";
  // Calling json_name_list here would change the text for one or two names, which would lose their
  // "one of".
  append_every_name(message, names);
  return message;
}

std::string json_invalid_type(std::string_view found, std::string_view expected) {
  return found_and_expected("invalid type: ", found, expected);
}

std::string json_invalid_value(std::string_view found, std::string_view expected) {
  return found_and_expected("invalid value: ", found, expected);
}

}  // namespace pm
