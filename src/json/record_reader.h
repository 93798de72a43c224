#pragma once
// The one reader of records over JsonReader: a shape's table says which member each key fills,
// and the member's type says how its value is read. A reader of a format derives from
// JsonRecordReader, adds `read` overloads for its own types (its records, through read_record
// and their shapes; its enumerations), and says what an unknown key means to it.
//
// A record is an object, keys in any order, each at most once; or, where its shape allows, an
// array of its values in key order. Failures of the record itself ("unknown field", "duplicate
// field", "missing field", "invalid length") and failures without a position from a member's
// value take the position where the reader stands once it has looked for the record's closing
// bracket.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/fields.h"
#include "json/reader.h"
#include "json/record_shape.h"
#include "json/variant.h"

namespace pm {

enum class UnknownKeys : bool {
  refuse,  // "unknown field `{}`, expected ..."
  skip,    // the value is skipped, within the nesting bound
};

// Self declares `static constexpr UnknownKeys UNKNOWN_KEYS` and `using JsonRecordReader::read;`.
template <class Self>
class JsonRecordReader {
 public:
  explicit JsonRecordReader(std::string_view text) noexcept : r_(text) {}

  [[nodiscard]] JsonReader& reader() noexcept { return r_; }

  // --- Member types ----------------------------------------------------------------------------

  [[nodiscard]] JsonResult<void> read(bool& out) { return store(read_json_bool(r_), out); }

  [[nodiscard]] JsonResult<void> read(std::string& out) {
    const auto text = read_json_string(r_);
    if (!text) return std::unexpected(text.error());
    out.assign(*text);
    return {};
  }

  template <JsonInteger T>
  [[nodiscard]] JsonResult<void> read(T& out) {
    return store(read_json_integer<T>(r_), out);
  }

  // null is absence.
  template <class T>
  [[nodiscard]] JsonResult<void> read(std::optional<T>& out) {
    const auto null = read_json_null(r_);
    if (!null) return std::unexpected(null.error());
    if (*null) {
      out.reset();
      return {};
    }
    return self().read(out.emplace());
  }

  template <class T>
  [[nodiscard]] JsonResult<void> read(std::vector<T>& out) {
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(r_.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
    if (c != '[') return std::unexpected(r_.invalid_type("a sequence"));
    if (auto entered = r_.enter(); !entered) return entered;
    // Lists of text never nest, so they gather in one buffer that keeps its room and then move
    // to a list of exactly their size.
    std::vector<T>& list = gather_in(out);
    list.clear();
    auto body = [&]() -> JsonResult<void> {
      bool first = true;
      for (;;) {
        const auto more = r_.next_element(first);
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto element = self().read(list.emplace_back()); !element) return element;
      }
    }();
    r_.leave();
    auto end = r_.end_array();
    if (!body) return std::unexpected(r_.fix_position(std::move(body.error())));
    if (!end) return end;
    if (&list != &out)
      out.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return {};
  }

  // --- Records and unions ----------------------------------------------------------------------

  // The record of `Shape` (a JsonShape) into `out`.
  template <const auto& Shape>
  [[nodiscard]] JsonResult<void> read_record(
      typename std::remove_cvref_t<decltype(Shape)>::RecordType& out) {
    constexpr RecordKeys KEYS = Shape.keys();
    const int c = r_.skip_whitespace();
    if (c == JsonReader::END) return std::unexpected(r_.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
    const bool object = c == '{';
    if (!object && (c != '[' || !KEYS.array_form))
      return std::unexpected(r_.invalid_type(KEYS.name));
    if (auto entered = r_.enter(); !entered) return entered;
    auto body = object ? read_members<Shape>(out) : read_elements<Shape>(out);
    r_.leave();
    auto end = object ? r_.end_object() : r_.end_array();
    if (!body) return std::unexpected(r_.fix_position(std::move(body.error())));
    return end;
  }

  // A std::variant whose alternatives stand for `names` in order; an alternative that is an
  // empty struct carries no payload, any other is read as its payload.
  template <class... Alternatives>
  [[nodiscard]] JsonResult<void> read_union(
      std::string_view what, std::span<const std::string_view, sizeof...(Alternatives)> names,
      std::variant<Alternatives...>& out) {
    constexpr auto ALTERNATIVES = std::index_sequence_for<Alternatives...>{};
    constexpr std::uint32_t WITH_PAYLOAD = [] {
      const bool empty[] = {std::is_empty_v<Alternatives>...};
      std::uint32_t mask = 0;
      for (std::size_t i = 0; i < sizeof...(Alternatives); ++i)
        if (!empty[i]) mask |= 1u << i;
      return mask;
    }();
    const auto index = read_json_variant(r_, what, names, WITH_PAYLOAD, [&](std::size_t i) {
      return read_alternative(i, out, ALTERNATIVES);
    });
    if (!index) return std::unexpected(index.error());
    if (WITH_PAYLOAD >> *index & 1) return {};
    return read_alternative(*index, out, ALTERNATIVES);
  }

 protected:
  template <class T, class U>
  [[nodiscard]] static JsonResult<void> store(JsonResult<U>&& value, T& out) {
    if (!value) return std::unexpected(std::move(value.error()));
    out = std::move(*value);
    return {};
  }

  JsonReader r_;

 private:
  [[nodiscard]] Self& self() noexcept { return static_cast<Self&>(*this); }

  template <class T>
  [[nodiscard]] std::vector<T>& gather_in(std::vector<T>& out) noexcept {
    if constexpr (std::is_same_v<T, std::string>)
      return texts_;
    else
      return out;
  }

  template <const auto& Shape, class Record>
  [[nodiscard]] JsonResult<void> read_members(Record& out) {
    constexpr RecordKeys KEYS = Shape.keys();
    std::uint32_t seen = 0;
    bool first = true;
    for (std::size_t count = 0;; ++count) {
      const auto more = r_.next_key(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      const auto key = r_.parse_string();
      if (!key) return std::unexpected(key.error());
      const auto index = KEYS.find(*key, count);
      if (!index) {
        if constexpr (Self::UNKNOWN_KEYS == UnknownKeys::skip) {
          if (auto colon = r_.parse_colon(); !colon) return colon;
          if (auto skipped = skip_json_value_bounded(r_); !skipped) return skipped;
          continue;
        } else {
          return std::unexpected(JsonReader::custom(KEYS.unknown_field(*key)));
        }
      }
      const std::uint32_t bit = 1u << *index;
      if (seen & bit) return std::unexpected(JsonReader::custom(KEYS.duplicate_field(*index)));
      if (auto colon = r_.parse_colon(); !colon) return colon;
      if (auto value = read_member<Shape>(*index, out); !value) return value;
      seen |= bit;
    }
    if (auto missing = KEYS.missing_field(seen))
      return std::unexpected(JsonReader::custom(std::move(*missing)));
    return {};
  }

  // The values in key order; a filled key may be left off once no element follows.
  template <const auto& Shape, class Record>
  [[nodiscard]] JsonResult<void> read_elements(Record& out) {
    constexpr RecordKeys KEYS = Shape.keys();
    bool first = true;
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
      const auto more = r_.next_element(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) {
        if (KEYS.filled >> i & 1) continue;
        return std::unexpected(JsonReader::custom(KEYS.invalid_length(i)));
      }
      if (auto value = read_member<Shape>(i, out); !value) return value;
    }
    return {};
  }

  template <const auto& Shape, class Record>
  [[nodiscard]] JsonResult<void> read_member(std::size_t index, Record& out) {
    return read_member<Shape>(
        index, out, std::make_index_sequence<std::remove_cvref_t<decltype(Shape)>::SIZE>{});
  }

  template <const auto& Shape, class Record, std::size_t... I>
  [[nodiscard]] JsonResult<void> read_member(std::size_t index, Record& out,
                                             std::index_sequence<I...>) {
    JsonResult<void> result;
    (void)((index == I && (result = self().read(out.*(Shape.template member<I>())), true)) || ...);
    return result;
  }

  template <class Variant, std::size_t... I>
  [[nodiscard]] JsonResult<void> read_alternative(std::size_t index, Variant& out,
                                                  std::index_sequence<I...>) {
    JsonResult<void> result;
    (void)((index == I && (result = read_payload(out.template emplace<I>()), true)) || ...);
    return result;
  }

  template <class T>
  [[nodiscard]] JsonResult<void> read_payload(T& alternative) {
    if constexpr (std::is_empty_v<T>)
      return {};
    else
      return self().read(alternative);
  }

  std::vector<std::string> texts_;
};

}  // namespace pm
