#include "worker/protocol_json.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "json/number.h"
#include "json/writer.h"
#include "policy/action_json.h"

namespace pm {

namespace {

// --- Reading scalars -------------------------------------------------------------------------

[[nodiscard]] constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] JsonError eof_in_value(const JsonReader& r) {
  return r.peek_error(JSON_EOF_WHILE_PARSING_VALUE);
}

[[nodiscard]] JsonError invalid_value(const JsonReader& r, const JsonNumber& n,
                                      std::string_view expected) {
  std::string message = "invalid value: ";
  message += describe_json_number(n);
  message += ", expected ";
  message += expected;
  return r.error(message);
}

// Integers only: a fraction or an exponent is refused like a value out of range.
[[nodiscard]] JsonResult<JsonNumber> read_integer_token(JsonReader& r, std::string_view expected) {
  const int c = r.skip_whitespace();
  if (c == JsonReader::END) return std::unexpected(eof_in_value(r));
  if (c != '-' && !is_digit(c)) return std::unexpected(r.invalid_type(expected));
  return r.parse_number();
}

[[nodiscard]] JsonResult<std::uint64_t> read_unsigned(JsonReader& r, std::uint64_t max,
                                                      std::string_view expected) {
  const auto n = read_integer_token(r, expected);
  if (!n) return std::unexpected(n.error());
  if (n->kind == JsonNumber::Kind::Unsigned && n->unsigned_value <= max) return n->unsigned_value;
  return std::unexpected(invalid_value(r, *n, expected));
}

[[nodiscard]] JsonResult<std::uint64_t> read_u64(JsonReader& r) {
  return read_unsigned(r, std::numeric_limits<std::uint64_t>::max(), "u64");
}

[[nodiscard]] JsonResult<std::uint32_t> read_u32(JsonReader& r) {
  const auto v = read_unsigned(r, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!v) return std::unexpected(v.error());
  return static_cast<std::uint32_t>(*v);
}

[[nodiscard]] JsonResult<std::int32_t> read_i32(JsonReader& r) {
  const auto n = read_integer_token(r, "i32");
  if (!n) return std::unexpected(n.error());
  constexpr auto LOW = std::numeric_limits<std::int32_t>::min();
  constexpr auto HIGH = std::numeric_limits<std::int32_t>::max();
  if (n->kind == JsonNumber::Kind::Unsigned &&
      n->unsigned_value <= static_cast<std::uint64_t>(HIGH))
    return static_cast<std::int32_t>(n->unsigned_value);
  if (n->kind == JsonNumber::Kind::Negative && n->negative_value >= LOW)
    return static_cast<std::int32_t>(n->negative_value);
  return std::unexpected(invalid_value(r, *n, "i32"));
}

[[nodiscard]] JsonResult<bool> read_bool(JsonReader& r) {
  const int c = r.skip_whitespace();
  if (c == 't' || c == 'f') {
    r.eat();
    if (auto ok = r.parse_ident(c == 't' ? "rue" : "alse"); !ok) return std::unexpected(ok.error());
    return c == 't';
  }
  if (c == JsonReader::END) return std::unexpected(eof_in_value(r));
  return std::unexpected(r.invalid_type("a boolean"));
}

[[nodiscard]] JsonResult<std::string> read_string(JsonReader& r) {
  const int c = r.skip_whitespace();
  if (c == '"') {
    const auto s = r.parse_string();
    if (!s) return std::unexpected(s.error());
    return std::string(*s);
  }
  if (c == JsonReader::END) return std::unexpected(eof_in_value(r));
  return std::unexpected(r.invalid_type("a string"));
}

// True (and consumed) when the value is null.
[[nodiscard]] JsonResult<bool> read_null(JsonReader& r) {
  if (r.skip_whitespace() != 'n') return false;
  r.eat();
  if (auto ok = r.parse_ident("ull"); !ok) return std::unexpected(ok.error());
  return true;
}

template <class T, class ReadValue>
[[nodiscard]] JsonResult<std::optional<T>> read_nullable(JsonReader& r, ReadValue read_value) {
  const auto null = read_null(r);
  if (!null) return std::unexpected(null.error());
  if (*null) return std::optional<T>();
  const auto value = read_value(r);
  if (!value) return std::unexpected(value.error());
  return std::optional<T>(*value);
}

// --- Reading structs and variants ------------------------------------------------------------

template <std::size_t N>
[[nodiscard]] std::size_t name_index(const std::array<std::string_view, N>& names,
                                     std::string_view name) noexcept {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return i;
  return N;
}

template <std::size_t N>
[[nodiscard]] JsonError unknown_variant(const JsonReader& r,
                                        const std::array<std::string_view, N>& names,
                                        std::string_view name) {
  std::string message = "unknown variant `";
  message += name;
  message += "`, expected one of ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) message += ", ";
    message += '`';
    message += names[i];
    message += '`';
  }
  return r.error(message);
}

[[nodiscard]] constexpr std::uint32_t bit(std::size_t i) noexcept { return 1U << i; }

// A struct as an object (keys in any order, unknown keys skipped, each key at most once) or as
// an array of every field in declared order. `read_field(i)` reads field i where the reader
// stands; fields in `optional` may be missing from an object.
template <std::size_t N, class ReadField>
[[nodiscard]] JsonResult<void> read_struct(JsonReader& r, std::string_view what,
                                           const std::array<std::string_view, N>& fields,
                                           std::uint32_t optional, ReadField&& read_field) {
  static_assert(N < 32);
  const int c = r.skip_whitespace();
  if (c == JsonReader::END) return std::unexpected(eof_in_value(r));
  if (c == '[') {
    if (auto ok = r.enter(); !ok) return ok;
    bool first = true;
    for (std::size_t i = 0; i < N; ++i) {
      const auto more = r.next_element(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) {
        std::string message = "invalid length ";
        message += std::to_string(i);
        message += ", expected ";
        message += what;
        message += " with ";
        message += std::to_string(N);
        message += " elements";
        return std::unexpected(r.peek_error(message));
      }
      if (auto ok = read_field(i); !ok) return std::unexpected(r.fix_position(ok.error()));
    }
    if (auto ok = r.end_array(); !ok) return ok;
    r.leave();
    return {};
  }
  if (c != '{') return std::unexpected(r.invalid_type(what));
  if (auto ok = r.enter(); !ok) return ok;
  std::uint32_t seen = 0;
  bool first = true;
  for (;;) {
    const auto more = r.next_key(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    const auto key = r.parse_string();
    if (!key) return std::unexpected(key.error());
    const std::size_t i = name_index(fields, *key);
    if (i < N && (seen & bit(i)) != 0) {
      std::string message = "duplicate field `";
      message += fields[i];
      message += '`';
      return std::unexpected(r.error(message));
    }
    if (auto ok = r.parse_colon(); !ok) return ok;
    if (i == N) {
      if (auto ok = skip_json_value_bounded(r); !ok) return ok;
      continue;
    }
    seen |= bit(i);
    if (auto ok = read_field(i); !ok) return std::unexpected(r.fix_position(ok.error()));
  }
  if (auto ok = r.end_object(); !ok) return ok;
  r.leave();
  for (std::size_t i = 0; i < N; ++i) {
    if ((seen & bit(i)) != 0 || (optional & bit(i)) != 0) continue;
    std::string message = "missing field `";
    message += fields[i];
    message += '`';
    return std::unexpected(r.error(message));
  }
  return {};
}

// A variant as the string of its name (only without payload) or as a one-key object from its
// name to its payload (null for a variant without one). `read_payload(i)` reads the payload of
// variant i. Returns the variant's index.
template <std::size_t N, class ReadPayload>
[[nodiscard]] JsonResult<std::size_t> read_variant(JsonReader& r, std::string_view what,
                                                   const std::array<std::string_view, N>& names,
                                                   std::uint32_t with_payload,
                                                   ReadPayload&& read_payload) {
  const int c = r.skip_whitespace();
  if (c == '"') {
    const auto name = r.parse_string();
    if (!name) return std::unexpected(name.error());
    const std::size_t i = name_index(names, *name);
    if (i == N) return std::unexpected(unknown_variant(r, names, *name));
    if ((with_payload & bit(i)) != 0) {
      std::string message = "invalid type: unit variant, expected ";
      message += what;
      return std::unexpected(r.error(message));
    }
    return i;
  }
  if (c == JsonReader::END) return std::unexpected(eof_in_value(r));
  if (c != '{') return std::unexpected(r.invalid_type(what));
  if (auto ok = r.enter(); !ok) return std::unexpected(ok.error());
  const int k = r.skip_whitespace();
  if (k == JsonReader::END) return std::unexpected(eof_in_value(r));
  if (k == '}') return std::unexpected(r.peek_error(JSON_EXPECTED_VALUE));
  if (k != '"') return std::unexpected(r.peek_error(JSON_KEY_MUST_BE_A_STRING));
  const auto name = r.parse_string();
  if (!name) return std::unexpected(name.error());
  const std::size_t i = name_index(names, *name);
  if (i == N) return std::unexpected(unknown_variant(r, names, *name));
  if (auto ok = r.parse_colon(); !ok) return std::unexpected(ok.error());
  if ((with_payload & bit(i)) != 0) {
    if (auto ok = read_payload(i); !ok) return std::unexpected(r.fix_position(ok.error()));
  } else {
    const int v = r.skip_whitespace();
    if (v == JsonReader::END) return std::unexpected(eof_in_value(r));
    if (v != 'n') return std::unexpected(r.invalid_type("unit"));
    r.eat();
    if (auto ok = r.parse_ident("ull"); !ok) return std::unexpected(ok.error());
  }
  const int e = r.skip_whitespace();
  if (e == JsonReader::END) return std::unexpected(r.peek_error(JSON_EOF_WHILE_PARSING_OBJECT));
  if (e != '}') return std::unexpected(r.peek_error("expected a variant with exactly one key"));
  r.eat();
  r.leave();
  return i;
}

template <class Enum, std::size_t N>
[[nodiscard]] JsonResult<Enum> read_plain_enum(JsonReader& r, std::string_view what,
                                               const std::array<std::string_view, N>& names) {
  const auto i = read_variant(r, what, names, 0, [](std::size_t) { return JsonResult<void>{}; });
  if (!i) return std::unexpected(i.error());
  return static_cast<Enum>(*i);
}

// --- Messages --------------------------------------------------------------------------------

constexpr std::array<std::string_view, 2> FRAME_FIELDS = {"serial", "body"};
constexpr std::array<std::string_view, 3> REQUEST_NAMES = {"Load", "Route", "Observe"};
constexpr std::array<std::string_view, 3> ROUTE_FIELDS = {"version", "app", "text"};
constexpr std::array<std::string_view, 3> OBSERVE_FIELDS = {"window", "pid", "action"};
constexpr std::array<std::string_view, 4> REPLY_NAMES = {"Loaded", "Route", "View", "Failed"};
constexpr std::array<std::string_view, 10> OBSERVATION_FIELDS = {
    "unsafe_focus", "editable", "focus",  "tab",  "tabs",
    "tab_set",      "folder",   "parent", "zoom", "scroll"};
constexpr std::uint32_t OBSERVATION_OPTIONAL = bit(3) | bit(6) | bit(7) | bit(8) | bit(9);

// Stores a read value into `field`, or passes the error on.
template <class T, class U>
[[nodiscard]] JsonResult<void> store(JsonResult<U> value, T& field) {
  if (!value) return std::unexpected(value.error());
  field = std::move(*value);
  return {};
}

[[nodiscard]] JsonResult<RouteRequest> read_route_request(JsonReader& r) {
  RouteRequest route;
  auto ok = read_struct(r, "struct Route", ROUTE_FIELDS, 0, [&](std::size_t i) -> JsonResult<void> {
    switch (i) {
      case 0:
        return store(read_u64(r), route.version);
      case 1:
        return store(read_app_kind_json(r), route.app);
      default:
        return store(read_string(r), route.text);
    }
  });
  if (!ok) return std::unexpected(ok.error());
  return route;
}

[[nodiscard]] JsonResult<ObserveRequest> read_observe_request(JsonReader& r) {
  ObserveRequest observe;
  auto ok =
      read_struct(r, "struct Observe", OBSERVE_FIELDS, 0, [&](std::size_t i) -> JsonResult<void> {
        switch (i) {
          case 0:
            return store(read_u64(r), observe.window);
          case 1:
            return store(read_u32(r), observe.pid);
          default:
            return store(read_action_json(r), observe.action);
        }
      });
  if (!ok) return std::unexpected(ok.error());
  return observe;
}

[[nodiscard]] JsonResult<Request> read_request_body(JsonReader& r) {
  Request request;
  const auto i = read_variant(r, "enum Request", REQUEST_NAMES, bit(0) | bit(1) | bit(2),
                              [&](std::size_t v) -> JsonResult<void> {
                                switch (v) {
                                  case 0: {
                                    auto text = read_string(r);
                                    if (!text) return std::unexpected(text.error());
                                    request = LoadRequest{std::move(*text)};
                                    return {};
                                  }
                                  case 1:
                                    return store(read_route_request(r), request);
                                  default:
                                    return store(read_observe_request(r), request);
                                }
                              });
  if (!i) return std::unexpected(i.error());
  return request;
}

[[nodiscard]] JsonResult<Observation> read_observation(JsonReader& r) {
  Observation o;
  auto ok = read_struct(r, "struct Observation", OBSERVATION_FIELDS, OBSERVATION_OPTIONAL,
                        [&](std::size_t i) -> JsonResult<void> {
                          switch (i) {
                            case 0:
                              return store(read_bool(r), o.unsafe_focus);
                            case 1:
                              return store(read_bool(r), o.editable);
                            case 2:
                              return store(read_focus_kind_json(r), o.focus);
                            case 3:
                              return store(read_nullable<std::uint32_t>(r, read_u32), o.tab);
                            case 4:
                              return store(read_u32(r), o.tabs);
                            case 5:
                              return store(read_u64(r), o.tab_set);
                            case 6:
                              return store(read_nullable<std::uint64_t>(r, read_u64), o.folder);
                            case 7:
                              return store(read_nullable<std::uint64_t>(r, read_u64), o.parent);
                            case 8:
                              return store(read_nullable<std::uint32_t>(r, read_u32), o.zoom);
                            default:
                              return store(read_nullable<std::int32_t>(r, read_i32), o.scroll);
                          }
                        });
  if (!ok) return std::unexpected(ok.error());
  return o;
}

[[nodiscard]] JsonResult<RouteReply> read_route_reply(JsonReader& r) {
  RouteReply route;
  const auto i = read_variant(r, "enum RouteOutcome", ROUTE_KIND_NAMES, bit(0), [&](std::size_t) {
    return store(read_unsigned(r, std::numeric_limits<std::size_t>::max(), "u64"),
                 route.outcome.rule);
  });
  if (!i) return std::unexpected(i.error());
  route.outcome.kind = static_cast<RouteKind>(*i);
  return route;
}

[[nodiscard]] JsonResult<Reply> read_reply_body(JsonReader& r) {
  Reply reply = FailedReply{};
  const auto i = read_variant(r, "enum Reply", REPLY_NAMES, bit(0) | bit(1) | bit(2),
                              [&](std::size_t v) -> JsonResult<void> {
                                switch (v) {
                                  case 0: {
                                    const auto fingerprint = read_u64(r);
                                    if (!fingerprint) return std::unexpected(fingerprint.error());
                                    reply = LoadedReply{*fingerprint};
                                    return {};
                                  }
                                  case 1:
                                    return store(read_route_reply(r), reply);
                                  default: {
                                    auto o = read_observation(r);
                                    if (!o) return std::unexpected(o.error());
                                    reply = ViewReply{*o};
                                    return {};
                                  }
                                }
                              });
  if (!i) return std::unexpected(i.error());
  return reply;
}

template <class Body, class ReadBody>
[[nodiscard]] JsonResult<Frame<Body>> read_frame_text(std::string_view text, ReadBody read_body) {
  JsonReader r(text);
  Frame<Body> frame;
  auto ok = read_struct(r, "struct Frame", FRAME_FIELDS, 0, [&](std::size_t i) -> JsonResult<void> {
    if (i == 0) return store(read_u64(r), frame.serial);
    return store(read_body(r), frame.body);
  });
  if (!ok) return std::unexpected(ok.error());
  if (auto end = r.end_of_text(); !end) return std::unexpected(end.error());
  return frame;
}

// --- Writing ---------------------------------------------------------------------------------

template <class T>
void append_optional_u64(std::string& out, const std::optional<T>& value) {
  if (value)
    append_json_u64(out, *value);
  else
    append_json_null(out);
}

void write_observation(const Observation& o, std::string& out) {
  out += "{\"unsafe_focus\":";
  append_json_bool(out, o.unsafe_focus);
  out += ",\"editable\":";
  append_json_bool(out, o.editable);
  out += ",\"focus\":";
  append_json_string(out, focus_kind_name(o.focus));
  out += ",\"tab\":";
  append_optional_u64(out, o.tab);
  out += ",\"tabs\":";
  append_json_u64(out, o.tabs);
  out += ",\"tab_set\":";
  append_json_u64(out, o.tab_set);
  out += ",\"folder\":";
  append_optional_u64(out, o.folder);
  out += ",\"parent\":";
  append_optional_u64(out, o.parent);
  out += ",\"zoom\":";
  append_optional_u64(out, o.zoom);
  out += ",\"scroll\":";
  if (o.scroll)
    append_json_i64(out, *o.scroll);
  else
    append_json_null(out);
  out += '}';
}

void write_body(const Request& request, std::string& out) {
  if (const auto* load = std::get_if<LoadRequest>(&request)) {
    out += "{\"Load\":";
    append_json_string(out, load->text);
    out += '}';
  } else if (const auto* route = std::get_if<RouteRequest>(&request)) {
    out += "{\"Route\":{\"version\":";
    append_json_u64(out, route->version);
    out += ",\"app\":";
    append_json_string(out, app_kind_name(route->app));
    out += ",\"text\":";
    append_json_string(out, route->text);
    out += "}}";
  } else {
    const auto& observe = std::get<ObserveRequest>(request);
    out += "{\"Observe\":{\"window\":";
    append_json_u64(out, observe.window);
    out += ",\"pid\":";
    append_json_u64(out, observe.pid);
    out += ",\"action\":";
    write_action_json(observe.action, out);
    out += "}}";
  }
}

void write_body(const Reply& reply, std::string& out) {
  if (const auto* loaded = std::get_if<LoadedReply>(&reply)) {
    out += "{\"Loaded\":";
    append_json_u64(out, loaded->fingerprint);
    out += '}';
  } else if (const auto* route = std::get_if<RouteReply>(&reply)) {
    out += "{\"Route\":";
    if (route->outcome.is_unique()) {
      out += "{\"Unique\":";
      append_json_u64(out, route->outcome.rule);
      out += '}';
    } else {
      append_json_string(out, route_kind_name(route->outcome.kind));
    }
    out += '}';
  } else if (const auto* view = std::get_if<ViewReply>(&reply)) {
    out += "{\"View\":";
    write_observation(view->observation, out);
    out += '}';
  } else {
    out += "\"Failed\"";
  }
}

template <class Body>
void write_frame_text(const Frame<Body>& frame, std::string& out) {
  out += "{\"serial\":";
  append_json_u64(out, frame.serial);
  out += ",\"body\":";
  write_body(frame.body, out);
  out += '}';
}

}  // namespace

void write_frame_json(const RequestFrame& frame, std::string& out) { write_frame_text(frame, out); }
void write_frame_json(const ReplyFrame& frame, std::string& out) { write_frame_text(frame, out); }

JsonResult<RequestFrame> read_request_json(std::string_view text) {
  return read_frame_text<Request>(text, read_request_body);
}

JsonResult<ReplyFrame> read_reply_json(std::string_view text) {
  return read_frame_text<Reply>(text, read_reply_body);
}

JsonResult<AppKind> read_app_kind_json(JsonReader& reader) {
  return read_plain_enum<AppKind>(reader, "enum AppKind", APP_KIND_NAMES);
}

JsonResult<FocusKind> read_focus_kind_json(JsonReader& reader) {
  return read_plain_enum<FocusKind>(reader, "enum FocusKind", FOCUS_KIND_NAMES);
}

JsonResult<void> skip_json_value_bounded(JsonReader& reader) {
  const int c = reader.skip_whitespace();
  if (c == '[') {
    if (auto ok = reader.enter(); !ok) return ok;
    bool first = true;
    for (;;) {
      const auto more = reader.next_element(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (auto ok = skip_json_value_bounded(reader); !ok) return ok;
    }
    if (auto ok = reader.end_array(); !ok) return ok;
    reader.leave();
    return {};
  }
  if (c == '{') {
    if (auto ok = reader.enter(); !ok) return ok;
    bool first = true;
    for (;;) {
      const auto more = reader.next_key(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (auto ok = reader.skip_value(); !ok) return ok;  // the key: a string, nothing nested
      if (auto ok = reader.parse_colon(); !ok) return ok;
      if (auto ok = skip_json_value_bounded(reader); !ok) return ok;
    }
    if (auto ok = reader.end_object(); !ok) return ok;
    reader.leave();
    return {};
  }
  return reader.skip_value();
}

}  // namespace pm
