#include "policy/action_json.h"

namespace pm {

namespace {

// The name in a string: the string is consumed before the name is looked up, so an unknown
// name is reported at its closing quote.
JsonResult<Action> read_action_name(JsonReader& reader) {
  const auto name = reader.parse_string();
  if (!name) return std::unexpected(name.error());
  auto action = action_from_name(*name);
  if (!action) return std::unexpected(reader.error(action.error()));
  return *action;
}

}  // namespace

JsonResult<Action> read_action_json(JsonReader& reader) {
  const int c = reader.skip_whitespace();
  if (c == '"') return read_action_name(reader);
  if (c == JsonReader::END)
    return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (c != '{') return std::unexpected(reader.peek_error(JSON_EXPECTED_VALUE));

  if (auto r = reader.enter(); !r) return std::unexpected(r.error());
  const int k = reader.skip_whitespace();
  if (k == JsonReader::END)
    return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (k == '}') return std::unexpected(reader.peek_error(JSON_EXPECTED_VALUE));
  if (k != '"') return std::unexpected(reader.peek_error(JSON_KEY_MUST_BE_A_STRING));
  const auto action = read_action_name(reader);
  if (!action) return action;
  if (auto r = reader.parse_colon(); !r) return std::unexpected(r.error());
  const int v = reader.skip_whitespace();
  if (v == JsonReader::END)
    return std::unexpected(reader.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
  if (v != 'n') return std::unexpected(reader.invalid_type("unit"));
  reader.eat();
  if (auto r = reader.parse_ident("ull"); !r) return std::unexpected(r.error());
  reader.leave();

  const int e = reader.skip_whitespace();
  if (e == '}') {
    reader.eat();
    return action;
  }
  if (e == JsonReader::END) return std::unexpected(reader.error(JSON_EOF_WHILE_PARSING_OBJECT));
  return std::unexpected(reader.error(JSON_EXPECTED_VALUE));
}

void write_action_json(Action action, std::string& out) {
  out += '"';
  out += action_name_view(action);
  out += '"';
}

}  // namespace pm
