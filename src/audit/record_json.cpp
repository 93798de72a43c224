#include "audit/record_json.h"

#include <array>
#include <cstdint>

#include "json/number.h"
#include "json/unit_variant.h"
#include "policy/action_json.h"

namespace pm {
namespace {

enum Field : std::uint8_t {
  UNIX_SECONDS,
  RUN,
  BOOK,
  RULE,
  STEP,
  ACTION,
  TRIGGER,
  OUTCOME,
  DISPATCH_US,
  ELAPSED_US,
  FIELD_COUNT,
};

constexpr std::array<std::string_view, FIELD_COUNT> FIELD_NAMES = {
    "unix_seconds", "run",     "book",    "rule",        "step",
    "action",       "trigger", "outcome", "dispatch_us", "elapsed_us"};

JsonResult<std::uint64_t> read_u64(JsonReader& reader) {
  const int c = reader.skip_whitespace();
  if (c == '-' || (c >= '0' && c <= '9')) {
    const auto number = reader.parse_number();
    if (!number) return std::unexpected(number.error());
    switch (number->kind) {
      case JsonNumber::Kind::Unsigned:
        return number->unsigned_value;
      case JsonNumber::Kind::Negative:
        return std::unexpected(
            reader.error("invalid value: " + describe_json_number(*number) + ", expected u64"));
      case JsonNumber::Kind::Float:
        break;
    }
    return std::unexpected(
        reader.error("invalid type: " + describe_json_number(*number) + ", expected u64"));
  }
  if (c == JsonReader::END) return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  return std::unexpected(reader.invalid_type("u64"));
}

JsonResult<void> read_field(JsonReader& reader, Field field, Record& record) {
  auto store = [](auto result, auto& into) -> JsonResult<void> {
    if (!result) return std::unexpected(std::move(result.error()));
    into = *result;
    return {};
  };
  switch (field) {
    case UNIX_SECONDS:
      return store(read_u64(reader), record.unix_seconds);
    case RUN:
      return store(read_u64(reader), record.run);
    case BOOK:
      return store(read_u64(reader), record.book);
    case STEP:
      return store(read_u64(reader), record.step);
    case ELAPSED_US:
      return store(read_u64(reader), record.elapsed_us);
    case RULE: {
      const int c = reader.skip_whitespace();
      if (c != '"') {
        if (c == JsonReader::END)
          return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
        return std::unexpected(reader.invalid_type("a string"));
      }
      const auto text = reader.parse_string();
      if (!text) return std::unexpected(text.error());
      record.rule.assign(*text);
      return {};
    }
    case ACTION:
      return store(read_action_json(reader), record.action);
    case TRIGGER:
      return store(read_trigger_kind_json(reader), record.trigger);
    case OUTCOME:
      return store(read_outcome_json(reader), record.outcome);
    case DISPATCH_US: {
      if (reader.skip_whitespace() == 'n') {
        reader.eat();
        record.dispatch_us.reset();
        return reader.parse_ident("ull");
      }
      return store(read_u64(reader), record.dispatch_us);
    }
    case FIELD_COUNT:
      break;
  }
  return {};
}

// Keys normally come in member order, so the expected one is tried first.
std::optional<Field> field_of(std::string_view key, std::size_t expected) noexcept {
  if (expected < FIELD_COUNT && FIELD_NAMES[expected] == key) return static_cast<Field>(expected);
  for (std::size_t i = 0; i < FIELD_COUNT; ++i)
    if (FIELD_NAMES[i] == key) return static_cast<Field>(i);
  return std::nullopt;
}

JsonResult<void> read_object(JsonReader& reader, Record& record) {
  if (auto r = reader.enter(); !r) return r;
  std::uint32_t seen = 0;
  bool first = true;
  for (std::size_t index = 0;; ++index) {
    const auto more = reader.next_key(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    const auto key = reader.parse_string();
    if (!key) return std::unexpected(key.error());
    const auto field = field_of(*key, index);
    if (!field) return std::unexpected(reader.error("unknown field `" + std::string(*key) + "`"));
    const std::uint32_t bit = 1u << *field;
    if (seen & bit)
      return std::unexpected(reader.error("duplicate field `" + std::string(*key) + "`"));
    seen |= bit;
    if (auto r = reader.parse_colon(); !r) return r;
    if (auto r = read_field(reader, *field, record); !r) return r;
  }
  if (auto r = reader.end_object(); !r) return r;
  reader.leave();
  // Only the dispatch time may be left out; it then reads as none.
  for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
    if (i == DISPATCH_US || (seen & (1u << i))) continue;
    return std::unexpected(reader.error("missing field `" + std::string(FIELD_NAMES[i]) + "`"));
  }
  return {};
}

JsonResult<void> read_array(JsonReader& reader, Record& record) {
  if (auto r = reader.enter(); !r) return r;
  bool first = true;
  for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
    const auto more = reader.next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      return std::unexpected(reader.peek_error("invalid length " + std::to_string(i) +
                                               ", expected struct Record with 10 elements"));
    }
    if (auto r = read_field(reader, static_cast<Field>(i), record); !r) return r;
  }
  if (auto r = reader.end_array(); !r) return r;
  reader.leave();
  return {};
}

}  // namespace

JsonResult<Outcome> read_outcome_json(JsonReader& reader) {
  return read_unit_variant_json<Outcome>(reader, outcome_from_name);
}

JsonResult<TriggerKind> read_trigger_kind_json(JsonReader& reader) {
  return read_unit_variant_json<TriggerKind>(reader, trigger_kind_from_name);
}

JsonResult<Record> read_record_json(std::string_view text) {
  JsonReader reader(text);
  Record record;
  const int c = reader.skip_whitespace();
  JsonResult<void> read;
  if (c == '{') {
    read = read_object(reader, record);
  } else if (c == '[') {
    read = read_array(reader, record);
  } else if (c == JsonReader::END) {
    read = std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  } else {
    read = std::unexpected(reader.invalid_type("struct Record"));
  }
  if (!read) return std::unexpected(std::move(read.error()));
  if (auto end = reader.end_of_text(); !end) return std::unexpected(std::move(end.error()));
  return record;
}

}  // namespace pm
