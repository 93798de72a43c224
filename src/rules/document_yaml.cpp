#include <algorithm>
#include <limits>

#include "base/escape.h"
#include "rules/document.h"
#include "rules/document_shapes.h"
#include "rules/document_tree.h"
#include "yaml/events.h"
#include "yaml/scalar.h"

namespace pm {

namespace {

// The event list already stops at this depth; aliases can take a read deeper.
constexpr int DEPTH_LIMIT = static_cast<int>(YAML_MAX_NESTING);
// Replaying aliases is bounded by the events it goes through, nested replays included, and by
// the scalar text it copies, so that a small text whose anchors hold aliases of aliases cannot
// make the reader build an exponential number of values.
constexpr std::uint64_t REPLAY_EVENTS_PER_EVENT = 100;
constexpr std::uint64_t MAX_REPLAYED_EVENTS = 1'000'000;
constexpr std::uint64_t MAX_REPLAYED_BYTES = 16u << 20;

// Where the item being read sits, for messages: keys joined by ".", list positions as "[n]".
struct Path {
  enum class Kind : std::uint8_t { Root, Seq, Map, Unknown };
  Kind kind = Kind::Root;
  const Path* parent = nullptr;
  std::string_view key;
  std::size_t index = 0;
};

void append_path(std::string& out, const Path& p);

void append_parent(std::string& out, const Path& parent) {
  if (parent.kind == Path::Kind::Root) return;
  append_path(out, parent);
  out += '.';
}

void append_path(std::string& out, const Path& p) {
  switch (p.kind) {
    case Path::Kind::Root:
      out += '.';
      return;
    case Path::Kind::Seq:
      append_path(out, *p.parent);
      out += '[';
      out += std::to_string(p.index);
      out += ']';
      return;
    case Path::Kind::Map:
      append_parent(out, *p.parent);
      out += p.key;
      return;
    case Path::Kind::Unknown:
      append_parent(out, *p.parent);
      out += '?';
      return;
  }
}

void append_mark(std::string& out, YamlMark mark) {
  if (mark.line == 0 && mark.column == 0) return;
  out += " at line ";
  out += std::to_string(mark.line + 1);
  out += " column ";
  out += std::to_string(mark.column + 1);
}

// A message of the record layer gets the place of the innermost item whose reading raised it;
// `complete` messages (syntax errors, limits) are shown as they are.
struct ReadError {
  ReadError() = default;
  explicit ReadError(std::string text) : message(std::move(text)) {}

  std::string message;
  bool complete = false;
  bool placed = false;
  std::string path;
  YamlMark mark;

  [[nodiscard]] std::string text() const {
    if (!placed) return message;
    std::string out;
    if (path != ".") {
      out = path;
      out += ": ";
    }
    out += message;
    append_mark(out, mark);
    return out;
  }
};

template <class T>
using Result = std::expected<T, ReadError>;

std::unexpected<ReadError> message(std::string text) {
  return std::unexpected(ReadError{std::move(text)});
}

std::unexpected<ReadError> complete(std::string text) {
  ReadError e;
  e.message = std::move(text);
  e.complete = true;
  return std::unexpected(std::move(e));
}

// Where a reader stands: the shared position in the event list (an alias replay has its own),
// the path of the item and the nesting levels left.
struct Here {
  std::uint32_t* pos;
  const Path* path;
  int depth;
};

class YamlRulebookReader {
 public:
  explicit YamlRulebookReader(const YamlDocument& doc) noexcept
      : doc_(doc),
        events_(doc.events()),
        replay_budget_(std::min<std::uint64_t>(REPLAY_EVENTS_PER_EVENT * events_.size(),
                                               MAX_REPLAYED_EVENTS)) {}

  Result<Document> read() {
    std::uint32_t pos = 0;
    const Path root;
    Document doc;
    const Here top{&pos, &root, DEPTH_LIMIT};
    auto r = read_record(top, shape::DOCUMENT, [&](std::size_t key, Here h) -> Result<void> {
      switch (key) {
        case 0:
          return assign(doc.version, read_unsigned<std::uint16_t>(h, "u16"));
        case 1:
          return assign(doc.palette, read_optional(h, [&](Here v) { return read_string(v); }));
        case 2:
          return assign(doc.retention_days, read_optional(h, [&](Here v) {
                          return read_unsigned<std::uint16_t>(v, "u16");
                        }));
        case 3:
          return assign(doc.capture_fps, read_optional(h, [&](Here v) {
                          return read_unsigned<std::uint32_t>(v, "u32");
                        }));
        case 4:
          return read_exclusions(h, doc.exclude);
        default:
          return assign(doc.rules, read_list(h, [&](Here v) { return read_definition(v); }));
      }
    });
    if (!r) return std::unexpected(std::move(r.error()));
    if (doc_.error()) return complete(*doc_.error());
    if (doc_.more_documents())
      return complete("deserializing from YAML containing more than one document is not supported");
    return doc;
  }

 private:
  template <class T, class U>
  static Result<void> assign(T& field, Result<U>&& value) {
    if (!value) return std::unexpected(std::move(value.error()));
    field = std::move(*value);
    return {};
  }

  static ReadError fix(ReadError e, YamlMark mark, const Path& path) {
    if (!e.complete && !e.placed) {
      e.placed = true;
      e.mark = mark;
      append_path(e.path, path);
    }
    return e;
  }
  static std::unexpected<ReadError> fail(ReadError e, YamlMark mark, const Path& path) {
    return std::unexpected(fix(std::move(e), mark, path));
  }

  // The events stop early only where the parser failed: that failure is then the answer.
  [[nodiscard]] ReadError out_of_events() const {
    ReadError e;
    e.message = doc_.error() ? *doc_.error() : std::string("EOF while parsing a value");
    e.complete = true;
    return e;
  }

  // Nothing when the events have run out.
  [[nodiscard]] const YamlEvent* peek(Here h) const noexcept {
    return *h.pos < events_.size() ? &events_[*h.pos] : nullptr;
  }

  // Replays the anchored node of an alias from `replay`, a position of its own.
  Result<Here> jump(const YamlEvent& alias, std::uint32_t& replay, Here h) {
    replayed_events_ += doc_.span(alias.link);
    replayed_bytes_ += doc_.span_bytes(alias.link);
    if (replayed_events_ > replay_budget_ || replayed_bytes_ > MAX_REPLAYED_BYTES)
      return complete("repetition limit exceeded");
    replay = alias.link;
    return Here{&replay, h.path, h.depth};
  }

  // A value as its reader sees it: the event it begins with and where the rest of it is read.
  struct Value {
    const YamlEvent& event;
    Here here;
  };

  // The value at `h`, an alias followed to its anchor: the anchored node is then read from
  // `replay`, with the path and levels of the place of the alias. Only an alias is consumed;
  // `take` consumes the value's own event as well. An anchor never stands on an alias, so one
  // step reaches the node.
  Result<Value> resolve(Here h, std::uint32_t& replay) {
    const YamlEvent* e = peek(h);
    if (!e) return std::unexpected(out_of_events());
    if (e->kind != YamlEventKind::Alias) return Value{*e, h};
    ++*h.pos;
    const auto j = jump(*e, replay, h);
    if (!j) return std::unexpected(j.error());
    return Value{events_[replay], *j};
  }
  Result<Value> take(Here h, std::uint32_t& replay) {
    auto v = resolve(h, replay);
    if (v) ++*v->here.pos;
    return v;
  }

  static Result<int> enter(Here h, YamlMark mark) {
    if (h.depth == 0) {
      std::string text = "recursion limit exceeded";
      append_mark(text, mark);
      return complete(std::move(text));
    }
    return h.depth - 1;
  }

  [[nodiscard]] static bool is_empty_plain(const YamlEvent& e, std::string_view value) noexcept {
    return e.kind == YamlEventKind::Void ||
           (e.kind == YamlEventKind::Scalar && e.style == YamlScalarStyle::Plain && value.empty());
  }

  [[nodiscard]] ReadError invalid_type(const YamlEvent& e, std::string_view expected) const {
    std::string text;
    switch (e.kind) {
      case YamlEventKind::Scalar:
        text = yaml_scalar_mismatch(resolve_scalar(doc_.value(e), doc_.tag(e), e.style), expected);
        break;
      case YamlEventKind::SequenceStart:
      case YamlEventKind::MappingStart:
        text = e.kind == YamlEventKind::SequenceStart ? "invalid type: sequence, expected "
                                                      : "invalid type: map, expected ";
        text += expected;
        break;
      default:
        return out_of_events();
    }
    return ReadError{std::move(text)};
  }

  // --- Scalars ---------------------------------------------------------------------------------

  // Any scalar, whatever its style or tag, is text. The mark is that of the scalar itself, also
  // behind an alias.
  Result<std::pair<std::string_view, YamlMark>> read_text(Here h,
                                                          std::string_view expected = "a string") {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    if (ev.kind == YamlEventKind::Scalar) return std::pair{doc_.value(ev), ev.mark};
    return fail(invalid_type(ev, expected), ev.mark, *h.path);
  }

  Result<std::string> read_string(Here h) {
    auto t = read_text(h);
    if (!t) return std::unexpected(std::move(t.error()));
    return std::string(t->first);
  }

  template <class T>
  Result<T> read_unsigned(Here h, std::string_view expected) {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    if (ev.kind == YamlEventKind::Scalar && ev.style == YamlScalarStyle::Plain) {
      if (const auto n = parse_yaml_unsigned(doc_.value(ev))) {
        if (n->kind == YamlScalarValue::Kind::Unsigned &&
            n->unsigned_value <= std::numeric_limits<T>::max())
          return static_cast<T>(n->unsigned_value);
        std::string text = "invalid value: " + describe_yaml_scalar(*n) + ", expected ";
        text += expected;
        return fail(ReadError{std::move(text)}, ev.mark, *h.path);
      }
    }
    return fail(invalid_type(ev, expected), ev.mark, *h.path);
  }

  Result<bool> read_bool(Here h) {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    if (ev.kind == YamlEventKind::Scalar && ev.style == YamlScalarStyle::Plain)
      if (const auto b = parse_yaml_bool(doc_.value(ev))) return *b;
    return fail(invalid_type(ev, "a boolean"), ev.mark, *h.path);
  }

  // An untagged plain scalar that is empty or a null form means the key is absent.
  template <class F>
  auto read_optional(Here h, F&& read)
      -> Result<std::optional<typename decltype(read(h))::value_type>> {
    using T = typename decltype(read(h))::value_type;
    std::uint32_t replay = 0;
    const auto v = resolve(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    bool some = true;
    if (ev.kind == YamlEventKind::Void) {
      some = false;
    } else if (ev.kind == YamlEventKind::Scalar && ev.style == YamlScalarStyle::Plain) {
      const std::string_view value = doc_.value(ev);
      const std::string_view tag = doc_.tag(ev);
      if (tag.empty() || tag == YAML_TAG_NULL) some = !value.empty() && !is_yaml_null(value);
    }
    if (!some) {
      ++*v->here.pos;
      return std::optional<T>();
    }
    auto value = read(v->here);
    if (!value) return std::unexpected(std::move(value.error()));
    return std::optional<T>(std::move(*value));
  }

  // --- Collections -----------------------------------------------------------------------------

  template <class F>
  auto read_list(Here h0, F&& read_element)
      -> Result<std::vector<typename decltype(read_element(h0))::value_type>> {
    using T = typename decltype(read_element(h0))::value_type;
    std::uint32_t replay = 0;
    const auto v = take(h0, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const Here h = v->here;
    if (ev.kind != YamlEventKind::SequenceStart) {
      if (is_empty_plain(ev, doc_.value(ev))) return std::vector<T>();
      return fail(invalid_type(ev, "a sequence"), ev.mark, *h.path);
    }
    const auto depth = enter(h, ev.mark);
    if (!depth) return std::unexpected(depth.error());
    // The events give the number of elements, so the list takes its room once: the rules of a
    // rulebook are large to move. No valid list comes near the bound, which keeps a long list
    // that fails early from taking its whole room first.
    constexpr std::size_t RESERVE_BOUND = 1024;
    std::vector<T> list;
    list.reserve(std::min(element_count(ev), RESERVE_BOUND));
    for (std::size_t index = 0;; ++index) {
      const YamlEvent* p = peek(h);
      if (!p) return std::unexpected(out_of_events());
      if (p->kind == YamlEventKind::SequenceEnd) {
        ++*h.pos;
        return list;
      }
      const Path element{Path::Kind::Seq, h.path, {}, index};
      auto value = read_element(Here{h.pos, &element, *depth});
      if (!value) return fail(std::move(value.error()), ev.mark, *h.path);
      list.push_back(std::move(*value));
    }
  }

  // The nodes directly inside the collection that starts at `start`, an event of the list.
  [[nodiscard]] std::size_t element_count(const YamlEvent& start) const noexcept {
    const auto first = static_cast<std::uint32_t>(&start - events_.data()) + 1;
    const auto end =
        std::min<std::uint32_t>(start.link, static_cast<std::uint32_t>(events_.size()));
    std::size_t count = 0;
    for (std::uint32_t i = first; i < end; i += doc_.span(i)) ++count;
    return count;
  }

  // `read_key(i, here)` reads the value of key i.
  template <class F>
  Result<void> read_record(Here h0, const RecordShape& shape, F&& read_key) {
    std::uint32_t replay = 0;
    const auto v = take(h0, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const Here h = v->here;
    std::uint32_t seen = 0;
    if (ev.kind == YamlEventKind::MappingStart) {
      const auto depth = enter(h, ev.mark);
      if (!depth) return std::unexpected(depth.error());
      for (;;) {
        const YamlEvent* p = peek(h);
        if (!p) return std::unexpected(out_of_events());
        const YamlEvent& key_event = *p;
        if (key_event.kind == YamlEventKind::MappingEnd) {
          ++*h.pos;
          break;
        }
        // The key is read as text with the record's path; its value gets the key's path.
        const auto key = read_text(Here{h.pos, h.path, *depth}, "field identifier");
        if (!key) return fail(key.error(), ev.mark, *h.path);
        const auto index = shape.find(key->first);
        if (!index) return fail(ReadError{shape.unknown_field(key->first)}, key->second, *h.path);
        if (seen >> *index & 1)
          return fail(ReadError{shape.duplicate_field(*index)}, ev.mark, *h.path);
        const Path value_path = key_event.kind == YamlEventKind::Scalar
                                    ? Path{Path::Kind::Map, h.path, doc_.value(key_event), 0}
                                    : Path{Path::Kind::Unknown, h.path, {}, 0};
        if (auto v = read_key(*index, Here{h.pos, &value_path, *depth}); !v)
          return fail(std::move(v.error()), ev.mark, *h.path);
        seen |= 1u << *index;
      }
    } else if (!is_empty_plain(ev, doc_.value(ev))) {
      return fail(invalid_type(ev, shape.name), ev.mark, *h.path);
    }
    if (auto missing = shape.missing_field(seen))
      return fail(ReadError{std::move(*missing)}, ev.mark, *h.path);
    return {};
  }

  // --- Records ---------------------------------------------------------------------------------

  Result<void> read_exclusions(Here h, Exclusions& out) {
    return read_record(h, shape::EXCLUSIONS, [&](std::size_t key, Here v) -> Result<void> {
      return assign(key == 0 ? out.apps : out.titles,
                    read_list(v, [&](Here s) { return read_string(s); }));
    });
  }

  Result<Definition> read_definition(Here h) {
    // Built in place in the result: a rule is large to move.
    Result<Definition> result(std::in_place);
    Definition& def = *result;
    auto r = read_record(h, shape::DEFINITION, [&](std::size_t key, Here v) -> Result<void> {
      const auto text = [&](Here s) { return read_string(s); };
      switch (key) {
        case 0:
          return assign(def.id, read_string(v));
        case 1:
          return read_trigger(v, def.trigger);
        case 2:
          return assign(def.when, read_optional(v, [&](Here s) -> Result<Scope> {
                          Scope scope;
                          auto r = read_record(
                              s, shape::SCOPE, [&](std::size_t k, Here x) -> Result<void> {
                                if (k == 0) return assign(scope.app, read_string(x));
                                return assign(scope.window, read_optional(x, text));
                              });
                          if (!r) return std::unexpected(std::move(r.error()));
                          return scope;
                        }));
        case 3:
          return assign(def.shortcut, read_optional(v, text));
        case 4:
          return assign(def.action, read_optional(v, [&](Here s) { return read_spec(s); }));
        case 5:
          return assign(def.steps, read_optional(v, [&](Here s) {
                          return read_list(s, [&](Here a) { return read_action(a); });
                        }));
        case 6:
          return assign(def.expect, read_optional(v, [&](Here s) -> Result<Expectation> {
                          Expectation expectation;
                          auto r = read_record(
                              s, shape::EXPECTATION, [&](std::size_t, Here x) -> Result<void> {
                                return assign(expectation.active_tab, read_string(x));
                              });
                          if (!r) return std::unexpected(std::move(r.error()));
                          return expectation;
                        }));
        default:
          return assign(def.enabled, read_optional(v, [&](Here s) { return read_bool(s); }));
      }
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return result;
  }

  Result<void> read_trigger(Here h, Trigger& trigger) {
    const auto text = [&](Here s) { return read_string(s); };
    return read_record(h, shape::TRIGGER, [&](std::size_t key, Here v) -> Result<void> {
      switch (key) {
        case 0:
          return assign(trigger.exact, read_string(v));
        case 1:
          return assign(trigger.aliases, read_list(v, text));
        case 2:
          return assign(trigger.regex, read_optional(v, text));
        default:
          return assign(trigger.sequence,
                        read_optional(v, [&](Here s) { return read_list(s, text); }));
      }
    });
  }

  // --- Actions ---------------------------------------------------------------------------------

  [[nodiscard]] static bool is_local_tag(std::string_view tag) noexcept {
    return !tag.empty() && tag[0] == '!';
  }
  [[nodiscard]] static std::string_view tag_name(std::string_view tag) noexcept {
    return tag.size() > 1 ? tag.substr(1) : tag;
  }

  // A scalar holding the name, or a value tagged with the name (`!go_back`) on an empty or null
  // plain scalar.
  Result<Action> read_action(Here h) {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const std::string_view tag = doc_.tag(ev);
    const bool tagged = is_local_tag(tag);
    if (ev.kind == YamlEventKind::Scalar || tagged) {
      auto action = action_from_name(tagged ? tag_name(tag) : doc_.value(ev));
      if (!action) return fail(ReadError{std::move(action.error())}, ev.mark, *h.path);
      if (!tagged) return *action;
      if (ev.kind == YamlEventKind::Scalar) {
        const std::string_view value = doc_.value(ev);
        if (ev.style == YamlScalarStyle::Plain && (value.empty() || is_yaml_null(value)))
          return *action;
        return fail(ReadError{"invalid value: string " + escape_debug(value) + ", expected null"},
                    ev.mark, *h.path);
      }
      return fail(invalid_type(ev, "unit"), ev.mark, *h.path);
    }
    if (ev.kind == YamlEventKind::SequenceStart || ev.kind == YamlEventKind::MappingStart)
      return fail(invalid_type(ev, "a YAML tag starting with '!'"), ev.mark, *h.path);
    return std::unexpected(out_of_events());
  }

  // Any value, into the tree. A local tag anywhere in it is refused at once.
  Result<void> read_tree(Here h0, SpecTree& tree) {
    std::uint32_t replay = 0;
    const auto v = take(h0, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const Here h = v->here;
    if (is_local_tag(doc_.tag(ev)))
      return fail(ReadError{"untagged and internally tagged enums do not support enum input"},
                  ev.mark, *h.path);
    if (ev.kind == YamlEventKind::Scalar) {
      const YamlScalarValue v = resolve_scalar(doc_.value(ev), doc_.tag(ev), ev.style);
      using Kind = YamlScalarValue::Kind;
      switch (v.kind) {
        case Kind::Null:
          tree.add_null();
          return {};
        case Kind::Bool:
          tree.add_bool();
          return {};
        case Kind::Unsigned:
          tree.add_unsigned(v.unsigned_value);
          return {};
        case Kind::Signed:
          tree.add_signed();
          return {};
        case Kind::Float:
          tree.add_float();
          return {};
        case Kind::String:
          tree.add_lasting_string(v.text);
          return {};
        // The tree holds integers of 64 bits; like the JSON reader, it keeps a wider one as a
        // float, which no shape of an action takes either.
        case Kind::WideUnsigned:
        case Kind::WideSigned:
          tree.add_float();
          return {};
        case Kind::Mistagged:
          return fail(ReadError{yaml_scalar_mismatch(v, "any value")}, ev.mark, *h.path);
      }
    }
    if (ev.kind != YamlEventKind::SequenceStart && ev.kind != YamlEventKind::MappingStart) {
      tree.add_null();  // the empty document
      return {};
    }
    const auto depth = enter(h, ev.mark);
    if (!depth) return std::unexpected(depth.error());
    const bool map = ev.kind == YamlEventKind::MappingStart;
    const std::uint32_t node = tree.open(map ? SpecTree::Kind::Mapping : SpecTree::Kind::Sequence);
    const YamlEventKind end = map ? YamlEventKind::MappingEnd : YamlEventKind::SequenceEnd;
    std::uint32_t count = 0;
    for (;; ++count) {
      const YamlEvent* p = peek(h);
      if (!p) return std::unexpected(out_of_events());
      if (p->kind == end) {
        ++*h.pos;
        break;
      }
      Path path{Path::Kind::Seq, h.path, {}, count};
      if (map) {
        const YamlEvent& key_event = *p;
        if (auto k = read_tree(Here{h.pos, h.path, *depth}, tree); !k)
          return fail(std::move(k.error()), ev.mark, *h.path);
        path = key_event.kind == YamlEventKind::Scalar
                   ? Path{Path::Kind::Map, h.path, doc_.value(key_event), 0}
                   : Path{Path::Kind::Unknown, h.path, {}, 0};
      }
      if (auto v = read_tree(Here{h.pos, &path, *depth}, tree); !v)
        return fail(std::move(v.error()), ev.mark, *h.path);
    }
    tree.close(node, count);
    return {};
  }

  Result<Spec> read_spec(Here h) {
    SpecTree tree;
    if (auto t = read_tree(h, tree); !t) return std::unexpected(std::move(t.error()));
    auto spec = tree.to_spec();
    if (!spec) return message(std::string(SPEC_MISMATCH));
    return std::move(*spec);
  }

  const YamlDocument& doc_;
  std::span<const YamlEvent> events_;
  std::uint64_t replay_budget_;
  std::uint64_t replayed_events_ = 0;
  std::uint64_t replayed_bytes_ = 0;
};

}  // namespace

std::expected<Document, std::string> read_document_yaml(std::string_view text) {
  const YamlDocument doc = load_yaml_document(text);
  YamlRulebookReader reader(doc);
  auto result = reader.read();
  if (!result) return std::unexpected(result.error().text());
  return std::move(*result);
}

}  // namespace pm
