#pragma once
// The record layer's messages, one copy for every reader of records: the rulebook (JSON and YAML),
// the journal and the worker protocol. The texts are the ones the rulebook's user reads.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pm {

// A list of names as an "expected" text: "`a`" for one, "`a` or `b`" for two, and
// "one of `a`, `b`, `c`" for more.
[[nodiscard]] std::string json_name_list(std::span<const std::string_view> names);

// "unknown field `{key}`, expected {the record's keys as a name list}"
[[nodiscard]] std::string json_unknown_field(std::string_view key,
                                             std::span<const std::string_view> keys);
// "duplicate field `{key}`"
[[nodiscard]] std::string json_duplicate_field(std::string_view key);
// "missing field `{key}`"
[[nodiscard]] std::string json_missing_field(std::string_view key);
// "invalid length {index}, expected {record} with {count} elements" ("1 element" for one).
[[nodiscard]] std::string json_invalid_length(std::size_t index, std::string_view record,
                                              std::size_t count);
// "unknown variant `{name}`, expected one of {every name}": the names always follow "one of",
// however few they are.
[[nodiscard]] std::string json_unknown_variant(std::string_view name,
                                               std::span<const std::string_view> names);
// "invalid type: {found}, expected {expected}" and "invalid value: {found}, expected {expected}".
[[nodiscard]] std::string json_invalid_type(std::string_view found, std::string_view expected);
[[nodiscard]] std::string json_invalid_value(std::string_view found, std::string_view expected);

}  // namespace pm
