#include <iterator>
#include <limits>
#include <type_traits>

#include "json/reader.h"
#include "policy/action_json.h"
#include "rules/document.h"
#include "rules/document_shapes.h"
#include "rules/document_tree.h"

namespace pm {

namespace {

template <class T>
using Result = JsonResult<T>;

class JsonRulebookReader {
 public:
  explicit JsonRulebookReader(std::string_view text) noexcept : r_(text) {}

  Result<Document> read() {
    Document doc;
    auto body = read_record(shape::DOCUMENT, [&](std::size_t key) -> Result<void> {
      switch (key) {
        case 0: return assign(doc.version, read_unsigned<std::uint16_t>("u16"));
        case 1: return assign(doc.palette, read_optional([&] { return read_string(); }));
        case 2:
          return assign(doc.retention_days,
                        read_optional([&] { return read_unsigned<std::uint16_t>("u16"); }));
        case 3:
          return assign(doc.capture_fps,
                        read_optional([&] { return read_unsigned<std::uint32_t>("u32"); }));
        case 4: return read_exclusions(doc.exclude);
        default:
          return assign(doc.rules, read_list([&] { return read_definition(); }));
      }
    });
    if (!body) return std::unexpected(body.error());
    if (auto end = r_.end_of_text(); !end) return std::unexpected(end.error());
    return doc;
  }

 private:
  template <class T, class U>
  static Result<void> assign(T& field, Result<U>&& value) {
    if (!value) return std::unexpected(std::move(value.error()));
    field = std::move(*value);
    return {};
  }

  // A value is required where the text ends.
  [[nodiscard]] JsonError eof() const { return r_.peek_error(JSON_EOF_WHILE_PARSING_VALUE); }

  Result<std::string> read_string() {
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(eof());
    if (c != '"') return std::unexpected(r_.invalid_type("a string"));
    auto s = r_.parse_string();
    if (!s) return std::unexpected(s.error());
    return std::string(*s);
  }

  template <class T>
  Result<T> read_unsigned(std::string_view expected) {
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(eof());
    if (c != '-' && (c < '0' || c > '9')) return std::unexpected(r_.invalid_type(expected));
    const auto n = r_.parse_number();
    if (!n) return std::unexpected(n.error());
    std::string message;
    switch (n->kind) {
      case JsonNumber::Kind::Unsigned:
        if (n->unsigned_value <= std::numeric_limits<T>::max())
          return static_cast<T>(n->unsigned_value);
        message = "invalid value: ";
        break;
      case JsonNumber::Kind::Negative: message = "invalid value: "; break;
      case JsonNumber::Kind::Float: message = "invalid type: "; break;
    }
    message += describe_json_number(*n);
    message += ", expected ";
    message += expected;
    return std::unexpected(r_.error(message));
  }

  Result<bool> read_bool() {
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(eof());
    if (c == 't' || c == 'f') {
      r_.eat();
      if (auto id = r_.parse_ident(c == 't' ? "rue" : "alse"); !id)
        return std::unexpected(id.error());
      return c == 't';
    }
    return std::unexpected(r_.invalid_type("a boolean"));
  }

  // null is absence; anything else is read by `read`.
  template <class F>
  auto read_optional(F&& read) -> Result<std::optional<typename decltype(read())::value_type>> {
    if (r_.skip_whitespace() == 'n') {
      r_.eat();
      if (auto id = r_.parse_ident("ull"); !id) return std::unexpected(id.error());
      return std::nullopt;
    }
    auto value = read();
    if (!value) return std::unexpected(std::move(value.error()));
    return std::optional(std::move(*value));
  }

  template <class F>
  auto read_list(F&& read_element) -> Result<std::vector<typename decltype(read_element())::value_type>> {
    using T = typename decltype(read_element())::value_type;
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(eof());
    if (c != '[') return std::unexpected(r_.invalid_type("a sequence"));
    if (auto e = r_.enter(); !e) return std::unexpected(e.error());
    // Lists of text never nest, so they gather in one buffer that keeps its room and then move
    // to a list of exactly their size.
    std::vector<T> local;
    std::vector<T>& list = gather_in<T>(local);
    list.clear();
    auto body = [&]() -> Result<void> {
      bool first = true;
      for (;;) {
        const auto more = r_.next_element(first);
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        auto element = read_element();
        if (!element) return std::unexpected(std::move(element.error()));
        list.push_back(std::move(*element));
      }
    }();
    r_.leave();
    auto end = r_.end_array();
    if (&list == &local) return finish(std::move(body), std::move(end), std::move(local));
    return finish(std::move(body), std::move(end),
                  std::vector<T>(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())));
  }

  template <class T>
  std::vector<T>& gather_in(std::vector<T>& local) noexcept {
    if constexpr (std::is_same_v<T, std::string>) return texts_;
    else return local;
  }

  // The outcome of a list or record: its own failure first, given the position where the reader
  // stands after looking for the closing bracket; then a failure at the closing bracket.
  template <class T>
  Result<T> finish(Result<void>&& body, Result<void>&& end, T&& value) {
    if (!body) return std::unexpected(r_.fix_position(std::move(body.error())));
    if (!end) return std::unexpected(std::move(end.error()));
    return std::move(value);
  }

  // `read_key(i)` reads the value of key i where the reader stands.
  template <class F>
  Result<void> read_record(const RecordShape& shape, F&& read_key) {
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(eof());
    const bool object = c == '{';
    if (!object && (c != '[' || shape.array_name.empty()))
      return std::unexpected(r_.invalid_type(shape.name));
    if (auto e = r_.enter(); !e) return std::unexpected(e.error());
    auto body = object ? read_object(shape, read_key) : read_array(shape, read_key);
    r_.leave();
    auto end = object ? r_.end_object() : r_.end_array();
    return finish(std::move(body), std::move(end), 0).transform([](int) {});
  }

  template <class F>
  Result<void> read_object(const RecordShape& shape, F& read_key) {
    std::uint32_t seen = 0;
    bool first = true;
    for (;;) {
      const auto more = r_.next_key(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      const auto key = r_.parse_string();
      if (!key) return std::unexpected(key.error());
      const auto index = shape.find(*key);
      if (!index) return std::unexpected(JsonReader::custom(shape.unknown_field(*key)));
      if (seen >> *index & 1) return std::unexpected(JsonReader::custom(shape.duplicate_field(*index)));
      if (auto colon = r_.parse_colon(); !colon) return colon;
      if (auto value = read_key(*index); !value) return value;
      seen |= 1u << *index;
    }
    if (auto missing = shape.missing_field(seen))
      return std::unexpected(JsonReader::custom(std::move(*missing)));
    return {};
  }

  // The values in key order; a filled key may be left off once no element follows.
  template <class F>
  Result<void> read_array(const RecordShape& shape, F& read_key) {
    bool first = true;
    for (std::size_t i = 0; i < shape.key_count; ++i) {
      const auto more = r_.next_element(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) {
        if (shape.filled >> i & 1) continue;
        return std::unexpected(JsonReader::custom(shape.invalid_length(i)));
      }
      if (auto value = read_key(i); !value) return value;
    }
    return {};
  }

  Result<void> read_exclusions(Exclusions& out) {
    return read_record(shape::EXCLUSIONS, [&](std::size_t key) -> Result<void> {
      return assign(key == 0 ? out.apps : out.titles, read_list([&] { return read_string(); }));
    });
  }

  Result<Scope> read_scope() {
    Scope scope;
    auto r = read_record(shape::SCOPE, [&](std::size_t key) -> Result<void> {
      if (key == 0) return assign(scope.app, read_string());
      return assign(scope.window, read_optional([&] { return read_string(); }));
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return scope;
  }

  Result<Expectation> read_expectation() {
    Expectation expectation;
    auto r = read_record(shape::EXPECTATION, [&](std::size_t) -> Result<void> {
      return assign(expectation.active_tab, read_string());
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return expectation;
  }

  Result<Trigger> read_trigger() {
    Trigger trigger;
    auto r = read_record(shape::TRIGGER, [&](std::size_t key) -> Result<void> {
      switch (key) {
        case 0: return assign(trigger.exact, read_string());
        case 1: return assign(trigger.aliases, read_list([&] { return read_string(); }));
        case 2: return assign(trigger.regex, read_optional([&] { return read_string(); }));
        default:
          return assign(trigger.sequence, read_optional([&] {
                          return read_list([&] { return read_string(); });
                        }));
      }
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return trigger;
  }

  // Any value, into the tree; nesting takes levels like any list or record.
  Result<void> read_tree(SpecTree& tree) {
    const int c = r_.skip_whitespace();
    switch (c) {
      case JsonReader::END: return std::unexpected(eof());
      case 'n':
        r_.eat();
        tree.add_null();
        return r_.parse_ident("ull");
      case 't':
      case 'f':
        r_.eat();
        tree.add_bool();
        return r_.parse_ident(c == 't' ? "rue" : "alse");
      case '"': {
        const auto s = r_.parse_string();
        if (!s) return std::unexpected(s.error());
        tree.add_string(*s);
        return {};
      }
      case '[':
      case '{': {
        if (auto e = r_.enter(); !e) return e;
        const bool map = c == '{';
        const std::uint32_t node = tree.open(map ? SpecTree::Kind::Mapping : SpecTree::Kind::Sequence);
        std::uint32_t count = 0;
        bool first = true;
        for (;;) {
          const auto more = map ? r_.next_key(first) : r_.next_element(first);
          if (!more) return std::unexpected(more.error());
          if (!*more) break;
          if (map) {
            const auto key = r_.parse_string();
            if (!key) return std::unexpected(key.error());
            tree.add_string(*key);
            if (auto colon = r_.parse_colon(); !colon) return colon;
          }
          if (auto v = read_tree(tree); !v) return v;
          ++count;
        }
        tree.close(node, count);
        r_.leave();
        return map ? r_.end_object() : r_.end_array();
      }
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          const auto n = r_.parse_number();
          if (!n) return std::unexpected(n.error());
          switch (n->kind) {
            case JsonNumber::Kind::Unsigned: tree.add_unsigned(n->unsigned_value); break;
            case JsonNumber::Kind::Negative: tree.add_signed(); break;
            case JsonNumber::Kind::Float: tree.add_float(); break;
          }
          return {};
        }
        return std::unexpected(r_.peek_error(JSON_EXPECTED_VALUE));
    }
  }

  Result<Spec> read_spec() {
    SpecTree tree;
    if (auto t = read_tree(tree); !t) return std::unexpected(std::move(t.error()));
    auto spec = tree.to_spec();
    if (!spec) return std::unexpected(JsonReader::custom(std::string(SPEC_MISMATCH)));
    return std::move(*spec);
  }

  Result<Definition> read_definition() {
    // Built in place in the result: a rule is large to move.
    Result<Definition> result(std::in_place);
    Definition& def = *result;
    auto r = read_record(shape::DEFINITION, [&](std::size_t key) -> Result<void> {
      switch (key) {
        case 0: return assign(def.id, read_string());
        case 1: return assign(def.trigger, read_trigger());
        case 2: return assign(def.when, read_optional([&] { return read_scope(); }));
        case 3: return assign(def.shortcut, read_optional([&] { return read_string(); }));
        case 4: return assign(def.action, read_optional([&] { return read_spec(); }));
        case 5:
          return assign(def.steps, read_optional([&] {
                          return read_list([&] { return read_action_json(r_); });
                        }));
        case 6: return assign(def.expect, read_optional([&] { return read_expectation(); }));
        default: return assign(def.enabled, read_optional([&] { return read_bool(); }));
      }
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return result;
  }

  JsonReader r_;
  std::vector<std::string> texts_;
};

}  // namespace

std::expected<Document, std::string> read_document_json(std::string_view text) {
  JsonRulebookReader reader(text);
  auto doc = reader.read();
  if (!doc) return std::unexpected(doc.error().text());
  return std::move(*doc);
}

}  // namespace pm
