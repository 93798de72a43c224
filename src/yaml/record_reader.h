#pragma once
// The one reader of records over a YamlDocument: a shape's table says which member each key fills,
// and the member's type says how its value is read. A reader of a format derives from
// YamlRecordReader, adds `read` overloads for its own types (its records, through read_record and
// their shapes; values of its own kinds, through the event primitives) and reads the whole text
// with read_document.
//
// A record is a mapping, keys in any order, each at most once, and never a sequence, whatever
// the array form of its shape allows in JSON. A plain scalar that is empty or a null form,
// untagged or tagged as null, is the absence of an optional member; an empty plain scalar is also
// an empty list and a record without keys. An alias reads as its anchored node, from the place
// where the alias stands: with that place's path and nesting levels left. Replays are bounded by
// the events they go through and the scalar bytes they copy, so that a small text whose anchors
// hold aliases of aliases cannot make the reader build an exponential number of values.
//
// A message gets the path and mark of the innermost item whose reading raised it: a scalar's own
// mark (also behind an alias), a record's or list's mark for what its members raised unplaced.
// Syntax errors and limits are complete messages and are shown as they are.
//
// A shape is a constant table (the record shapes of the JSON reader have this form) with
//   RecordType, SIZE        the record type and the number of keys,
//   keys()                  name, find(key, guess), unknown_field, duplicate_field, missing_field,
//   member<I>()             the pointer to the member that key I fills.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "yaml/events.h"
#include "yaml/scalar.h"

namespace pm {

// Where the item being read sits, for messages: keys joined by ".", list positions as "[n]", and
// "?" for a key that is not a scalar.
struct YamlPath {
  enum class Kind : std::uint8_t { Root, Seq, Map, Unknown };
  Kind kind = Kind::Root;
  const YamlPath* parent = nullptr;
  std::string_view key;
  std::size_t index = 0;
};

// The root is ".".
void append_yaml_path(std::string& out, const YamlPath& path);
// " at line {} column {}", 1-based; the very start of the text adds nothing.
void append_yaml_mark(std::string& out, YamlMark mark);

struct YamlReadError {
  YamlReadError() = default;
  explicit YamlReadError(std::string text) : message(std::move(text)) {}

  std::string message;
  bool complete = false;  // shown as it is, never placed
  bool placed = false;
  std::string path;
  YamlMark mark;

  // "{path}: {message} at line {} column {}", the root's path left out.
  [[nodiscard]] std::string text() const;
};

template <class T>
using YamlResult = std::expected<T, YamlReadError>;

// A failure of the record layer, placed by the item that raised it.
[[nodiscard]] inline std::unexpected<YamlReadError> yaml_failure(std::string text) {
  return std::unexpected(YamlReadError{std::move(text)});
}
// A failure shown as it is.
[[nodiscard]] inline std::unexpected<YamlReadError> yaml_complete_failure(std::string text) {
  YamlReadError e;
  e.message = std::move(text);
  e.complete = true;
  return std::unexpected(std::move(e));
}

// Where a reader stands: the shared position in the event list (an alias replay has its own),
// the path of the item and the nesting levels left.
struct YamlPlace {
  std::uint32_t* pos;
  const YamlPath* path;
  int depth;
};

// The name that messages give an unsigned member: "u8", "u16", "u32", "u64".
template <std::unsigned_integral T>
inline constexpr std::string_view YAML_UNSIGNED_NAME = sizeof(T) == 1   ? "u8"
                                                       : sizeof(T) == 2 ? "u16"
                                                       : sizeof(T) == 4 ? "u32"
                                                                        : "u64";

inline constexpr std::string_view YAML_MORE_DOCUMENTS =
    "deserializing from YAML containing more than one document is not supported";

// Self declares `using YamlRecordReader::read;` and makes its own `read` overloads public.
template <class Self>
class YamlRecordReader {
 public:
  // The event list already stops at this depth; aliases can take a read deeper.
  static constexpr int DEPTH_LIMIT = static_cast<int>(YAML_MAX_NESTING);
  static constexpr std::uint64_t REPLAY_EVENTS_PER_EVENT = 100;
  static constexpr std::uint64_t MAX_REPLAYED_EVENTS = 1'000'000;
  static constexpr std::uint64_t MAX_REPLAYED_BYTES = 16u << 20;

  // The document must outlive the reader.
  explicit YamlRecordReader(const YamlDocument& doc) noexcept
      : doc_(doc),
        events_(doc.events()),
        replay_budget_(std::min<std::uint64_t>(REPLAY_EVENTS_PER_EVENT * events_.size(),
                                               MAX_REPLAYED_EVENTS)) {}

  // The document's value into `out`. A parser failure after it, or a second document, fails the
  // read even when the value was whole.
  template <class T>
  [[nodiscard]] YamlResult<void> read_document(T& out) {
    std::uint32_t pos = 0;
    const YamlPath root;
    if (auto r = self().read(YamlPlace{&pos, &root, DEPTH_LIMIT}, out); !r) return r;
    if (doc_.error()) return yaml_complete_failure(*doc_.error());
    if (doc_.more_documents()) return yaml_complete_failure(std::string(YAML_MORE_DOCUMENTS));
    return {};
  }

  // --- Member types ----------------------------------------------------------------------------

  // Any scalar, whatever its style or tag, is text.
  [[nodiscard]] YamlResult<void> read(YamlPlace h, std::string& out) {
    const auto t = read_text(h);
    if (!t) return std::unexpected(t.error());
    out.assign(t->first);
    return {};
  }

  [[nodiscard]] YamlResult<void> read(YamlPlace h, bool& out) {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    if (ev.kind == YamlEventKind::Scalar && ev.style == YamlScalarStyle::Plain) {
      if (const auto b = parse_yaml_bool(doc_.value(ev))) {
        out = *b;
        return {};
      }
    }
    return fail(invalid_type(ev, "a boolean"), ev.mark, *h.path);
  }

  // A plain integer in any of the bases, within the member's range.
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  [[nodiscard]] YamlResult<void> read(YamlPlace h, T& out) {
    constexpr std::string_view EXPECTED = YAML_UNSIGNED_NAME<T>;
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    if (ev.kind == YamlEventKind::Scalar && ev.style == YamlScalarStyle::Plain) {
      if (const auto n = parse_yaml_unsigned(doc_.value(ev))) {
        if (n->kind == YamlScalarValue::Kind::Unsigned &&
            n->unsigned_value <= std::numeric_limits<T>::max()) {
          out = static_cast<T>(n->unsigned_value);
          return {};
        }
        return fail(out_of_range(*n, EXPECTED), ev.mark, *h.path);
      }
    }
    return fail(invalid_type(ev, EXPECTED), ev.mark, *h.path);
  }

  // An untagged (or null-tagged) plain scalar that is empty or a null form is absence.
  template <class T>
  [[nodiscard]] YamlResult<void> read(YamlPlace h, std::optional<T>& out) {
    std::uint32_t replay = 0;
    const auto v = resolve(h, replay);
    if (!v) return std::unexpected(v.error());
    if (is_absent(v->event)) {
      ++*v->here.pos;
      out.reset();
      return {};
    }
    return self().read(v->here, out.emplace());
  }

  // A sequence, or an empty plain scalar for an empty list. Each element is read in place: the
  // rules of a rulebook are large to move.
  template <class T>
  [[nodiscard]] YamlResult<void> read(YamlPlace at, std::vector<T>& out) {
    std::uint32_t replay = 0;
    const auto v = take(at, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const YamlPlace h = v->here;
    out.clear();
    if (ev.kind != YamlEventKind::SequenceStart) {
      if (is_empty_plain(ev)) return {};
      return fail(invalid_type(ev, "a sequence"), ev.mark, *h.path);
    }
    const auto depth = enter(h, ev.mark);
    if (!depth) return std::unexpected(depth.error());
    // The events give the number of elements, so the list takes its room once. No valid list
    // comes near the bound, which keeps a long list that fails early from taking its whole room
    // first.
    constexpr std::size_t RESERVE_BOUND = 1024;
    out.reserve(std::min(element_count(ev), RESERVE_BOUND));
    for (std::size_t index = 0;; ++index) {
      const YamlEvent* p = peek(h);
      if (!p) return std::unexpected(out_of_events());
      if (p->kind == YamlEventKind::SequenceEnd) {
        ++*h.pos;
        return {};
      }
      const YamlPath element{YamlPath::Kind::Seq, h.path, {}, index};
      if (auto e = self().read(YamlPlace{h.pos, &element, *depth}, out.emplace_back()); !e)
        return fail(std::move(e.error()), ev.mark, *h.path);
    }
  }

  // --- Records ---------------------------------------------------------------------------------

  // The record of `Shape` into `out`. A key is read as text with the record's path; its value gets
  // the key's path.
  template <const auto& Shape>
  [[nodiscard]] YamlResult<void> read_record(
      YamlPlace at, typename std::remove_cvref_t<decltype(Shape)>::RecordType& out) {
    constexpr auto KEYS = Shape.keys();
    std::uint32_t replay = 0;
    const auto v = take(at, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const YamlPlace h = v->here;
    std::uint32_t seen = 0;
    if (ev.kind == YamlEventKind::MappingStart) {
      const auto depth = enter(h, ev.mark);
      if (!depth) return std::unexpected(depth.error());
      for (std::size_t count = 0;; ++count) {
        const YamlEvent* p = peek(h);
        if (!p) return std::unexpected(out_of_events());
        const YamlEvent& key_event = *p;
        if (key_event.kind == YamlEventKind::MappingEnd) {
          ++*h.pos;
          break;
        }
        const auto key = read_text(YamlPlace{h.pos, h.path, *depth}, "field identifier");
        if (!key) return fail(key.error(), ev.mark, *h.path);
        const auto index = KEYS.find(key->first, count);
        if (!index)
          return fail(YamlReadError{KEYS.unknown_field(key->first)}, key->second, *h.path);
        const std::uint32_t bit = 1u << *index;
        if (seen & bit) return fail(YamlReadError{KEYS.duplicate_field(*index)}, ev.mark, *h.path);
        const YamlPath value_path =
            key_event.kind == YamlEventKind::Scalar
                ? YamlPath{YamlPath::Kind::Map, h.path, doc_.value(key_event), 0}
                : YamlPath{YamlPath::Kind::Unknown, h.path, {}, 0};
        if (auto m = read_member<Shape>(*index, YamlPlace{h.pos, &value_path, *depth}, out); !m)
          return fail(std::move(m.error()), ev.mark, *h.path);
        seen |= bit;
      }
    } else if (!is_empty_plain(ev)) {
      return fail(invalid_type(ev, KEYS.name), ev.mark, *h.path);
    }
    if (auto missing = KEYS.missing_field(seen))
      return fail(YamlReadError{std::move(*missing)}, ev.mark, *h.path);
    return {};
  }

 protected:
  // A value as its reader sees it: the event it begins with and where the rest of it is read.
  struct Value {
    const YamlEvent& event;
    YamlPlace here;
  };

  [[nodiscard]] const YamlDocument& doc() const noexcept { return doc_; }

  [[nodiscard]] static YamlReadError place(YamlReadError e, YamlMark mark, const YamlPath& path) {
    if (!e.complete && !e.placed) {
      e.placed = true;
      e.mark = mark;
      append_yaml_path(e.path, path);
    }
    return e;
  }
  [[nodiscard]] static std::unexpected<YamlReadError> fail(YamlReadError e, YamlMark mark,
                                                           const YamlPath& path) {
    return std::unexpected(place(std::move(e), mark, path));
  }

  // The events stop early only where the parser failed: that failure is then the answer.
  [[nodiscard]] YamlReadError out_of_events() const {
    YamlReadError e;
    e.message = doc_.error() ? *doc_.error() : std::string("EOF while parsing a value");
    e.complete = true;
    return e;
  }

  // Nothing when the events have run out.
  [[nodiscard]] const YamlEvent* peek(YamlPlace h) const noexcept {
    return *h.pos < events_.size() ? &events_[*h.pos] : nullptr;
  }

  // The value at `h`, an alias followed to its anchor: the anchored node is then read from
  // `replay`, with the path and levels of the place of the alias. Only an alias is consumed;
  // `take` consumes the value's own event as well. An anchor never stands on an alias, so one
  // step reaches the node.
  [[nodiscard]] YamlResult<Value> resolve(YamlPlace h, std::uint32_t& replay) {
    const YamlEvent* e = peek(h);
    if (!e) return std::unexpected(out_of_events());
    if (e->kind != YamlEventKind::Alias) return Value{*e, h};
    ++*h.pos;
    replayed_events_ += doc_.span(e->link);
    replayed_bytes_ += doc_.span_bytes(e->link);
    if (replayed_events_ > replay_budget_ || replayed_bytes_ > MAX_REPLAYED_BYTES)
      return yaml_complete_failure("repetition limit exceeded");
    replay = e->link;
    return Value{events_[replay], YamlPlace{&replay, h.path, h.depth}};
  }
  [[nodiscard]] YamlResult<Value> take(YamlPlace h, std::uint32_t& replay) {
    auto v = resolve(h, replay);
    if (v) ++*v->here.pos;
    return v;
  }

  // The levels left inside a collection that starts at `mark`.
  [[nodiscard]] static YamlResult<int> enter(YamlPlace h, YamlMark mark) {
    if (h.depth == 0) {
      std::string text = "recursion limit exceeded";
      append_yaml_mark(text, mark);
      return yaml_complete_failure(std::move(text));
    }
    return h.depth - 1;
  }

  [[nodiscard]] bool is_empty_plain(const YamlEvent& e) const noexcept {
    return e.kind == YamlEventKind::Void ||
           (e.kind == YamlEventKind::Scalar && e.style == YamlScalarStyle::Plain &&
            e.value_length == 0);
  }

  [[nodiscard]] bool is_absent(const YamlEvent& e) const noexcept {
    if (e.kind == YamlEventKind::Void) return true;
    if (e.kind != YamlEventKind::Scalar || e.style != YamlScalarStyle::Plain) return false;
    const std::string_view tag = doc_.tag(e);
    if (!tag.empty() && tag != YAML_TAG_NULL) return false;
    const std::string_view value = doc_.value(e);
    return value.empty() || is_yaml_null(value);
  }

  // "invalid type: {what e is}, expected {expected}".
  [[nodiscard]] YamlReadError invalid_type(const YamlEvent& e, std::string_view expected) const {
    switch (e.kind) {
      case YamlEventKind::Scalar:
        return YamlReadError{
            yaml_scalar_mismatch(resolve_scalar(doc_.value(e), doc_.tag(e), e.style), expected)};
      case YamlEventKind::SequenceStart:
      case YamlEventKind::MappingStart: {
        std::string text = e.kind == YamlEventKind::SequenceStart
                               ? "invalid type: sequence, expected "
                               : "invalid type: map, expected ";
        text += expected;
        return YamlReadError{std::move(text)};
      }
      default:
        return out_of_events();
    }
  }

  // A scalar as text, with its own mark (also behind an alias).
  [[nodiscard]] YamlResult<std::pair<std::string_view, YamlMark>> read_text(
      YamlPlace h, std::string_view expected = "a string") {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    if (ev.kind == YamlEventKind::Scalar) return std::pair{doc_.value(ev), ev.mark};
    return fail(invalid_type(ev, expected), ev.mark, *h.path);
  }

 private:
  [[nodiscard]] Self& self() noexcept { return static_cast<Self&>(*this); }

  [[nodiscard]] static YamlReadError out_of_range(const YamlScalarValue& n,
                                                  std::string_view expected) {
    std::string text = "invalid value: " + describe_yaml_scalar(n) + ", expected ";
    text += expected;
    return YamlReadError{std::move(text)};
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

  // Key `index`, found by the shape itself, so the last key needs no test.
  template <const auto& Shape, std::size_t I = 0, class Record>
  [[nodiscard]] YamlResult<void> read_member(std::size_t index, YamlPlace h, Record& out) {
    if constexpr (I + 1 < std::remove_cvref_t<decltype(Shape)>::SIZE) {
      if (index != I) return read_member<Shape, I + 1>(index, h, out);
    }
    return self().read(h, out.*(Shape.template member<I>()));
  }

  const YamlDocument& doc_;
  std::span<const YamlEvent> events_;
  std::uint64_t replay_budget_;
  std::uint64_t replayed_events_ = 0;
  std::uint64_t replayed_bytes_ = 0;
};

}  // namespace pm
