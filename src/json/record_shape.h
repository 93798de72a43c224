#pragma once
// A record type as its readers see it: the name that messages give it and its keys in order, each
// key a row of (key name, member, required). A key enum names the rows; the names, the masks of
// required keys and the array form all derive from the table, so no reader picks keys by
// position.
//
// A key that is not required and whose member is a std::optional is absent when missing (null
// stands for absence too); one whose member is anything else keeps the member's default, so a
// list reads as empty. In the array form every element must be there up to the last, and only
// keys of the second kind may be left off once no element follows.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pm {

// The part of a shape that does not depend on the member types: enough for the key lookup and
// every message.
struct RecordKeys {
  std::string_view name;                    // "struct Trigger"
  std::span<const std::string_view> names;  // in key order
  std::uint32_t required = 0;               // bit i: key i must be given
  std::uint32_t filled = 0;                 // bit i: key i keeps its default when absent
  bool array_form = true;                   // the record may also be written as an array

  [[nodiscard]] constexpr std::size_t size() const noexcept { return names.size(); }

  // The key's index. Keys usually come in key order, so the caller's guess is tried first.
  [[nodiscard]] constexpr std::optional<std::size_t> find(std::string_view key,
                                                          std::size_t guess = 0) const noexcept {
    if (guess < names.size() && names[guess] == key) return guess;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == key) return i;
    return std::nullopt;
  }

  [[nodiscard]] std::string unknown_field(std::string_view key) const;
  [[nodiscard]] std::string duplicate_field(std::size_t index) const;
  // The first required key (in key order) that `seen` lacks, as "missing field `{}`".
  [[nodiscard]] std::optional<std::string> missing_field(std::uint32_t seen) const;
  // An array form that ended before element `index`.
  [[nodiscard]] std::string invalid_length(std::size_t index) const;
};

enum class JsonNeed : bool { optional, required };

// Whether a record may be written as an array of its values as well as an object.
enum class JsonForms : bool { object_only, object_or_array };

// One row of a shape's table.
template <class Key, class Record, class Member>
struct JsonKey {
  Key key;
  std::string_view name;
  Member Record::* member;
  JsonNeed need = JsonNeed::optional;
};

template <class Key, class Record, class Member>
JsonKey(Key, std::string_view, Member Record::*, JsonNeed) -> JsonKey<Key, Record, Member>;

namespace json_shape_detail {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

}  // namespace json_shape_detail

template <class Key, class Record, class... Members>
class JsonShape {
 public:
  static constexpr std::size_t SIZE = sizeof...(Members);
  static_assert(SIZE > 0 && SIZE <= 32, "the masks hold 32 keys");
  using RecordType = Record;

  consteval JsonShape(std::string_view name, JsonKey<Key, Record, Members>... keys)
      : JsonShape(name, JsonForms::object_or_array, keys...) {}

  consteval JsonShape(std::string_view name, JsonForms forms, JsonKey<Key, Record, Members>... keys)
      : name_(name),
        names_{keys.name...},
        members_{keys.member...},
        array_form_(forms == JsonForms::object_or_array) {
    const std::array<Key, SIZE> order{keys.key...};
    const std::array<JsonNeed, SIZE> needs{keys.need...};
    constexpr std::array<bool, SIZE> optional_members{json_shape_detail::is_optional<Members>...};
    for (std::size_t i = 0; i < SIZE; ++i) {
      // Rows in key order, so that a key's enum value is its index.
      if (static_cast<std::size_t>(order[i]) != i) throw "rows must follow the key enum's order";
      if (needs[i] == JsonNeed::required) {
        if (optional_members[i]) throw "a required key cannot hold an optional member";
        required_ |= 1u << i;
      } else if (!optional_members[i]) {
        filled_ |= 1u << i;
      }
    }
  }

  [[nodiscard]] constexpr RecordKeys keys() const noexcept {
    return RecordKeys{name_, names_, required_, filled_, array_form_};
  }
  [[nodiscard]] constexpr std::string_view name(Key key) const noexcept {
    return names_[static_cast<std::size_t>(key)];
  }
  [[nodiscard]] static constexpr std::uint32_t bit(Key key) noexcept {
    return 1u << static_cast<std::size_t>(key);
  }
  template <std::size_t I>
  [[nodiscard]] constexpr auto member() const noexcept {
    return std::get<I>(members_);
  }

 private:
  std::string_view name_;
  std::array<std::string_view, SIZE> names_;
  std::tuple<Members Record::*...> members_;
  std::uint32_t required_ = 0;
  std::uint32_t filled_ = 0;
  bool array_form_ = true;
};

}  // namespace pm
