#pragma once
// The fixed text that a compact writer puts ahead of each value: `{"name":` before a record's
// first member and `,"name":` before each later one, or `{"name":` before the value of an
// alternative of a tagged union. Made at compile time from the same names the readers look keys
// up by (a shape's table, a union's list of alternatives), so that a key is spelt in one place
// and the writer costs no more than literals would.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace pm {

enum class JsonLeadForm : bool {
  members,       // `{"first":`, then `,"next":`
  alternatives,  // `{"name":` for each
};

// The bytes of every lead together: each name with its two quotes, the colon and the one
// character before it.
[[nodiscard]] consteval std::size_t json_leads_size(std::span<const std::string_view> names) {
  std::size_t size = 0;
  for (const std::string_view name : names) size += name.size() + 4;
  return size;
}

template <std::size_t TEXT_SIZE, std::size_t COUNT>
class JsonLeads {
 public:
  consteval JsonLeads(std::span<const std::string_view> names, JsonLeadForm form) {
    if (names.size() != COUNT) throw "one lead for each name";
    std::size_t at = 0;
    for (std::size_t i = 0; i < COUNT; ++i) {
      start_[i] = at;
      text_[at++] = form == JsonLeadForm::members && i > 0 ? ',' : '{';
      text_[at++] = '"';
      for (const char c : names[i]) {
        // The leads are written as they are, unescaped.
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
          throw "a key name must need no escape";
        text_[at++] = c;
      }
      text_[at++] = '"';
      text_[at++] = ':';
    }
    start_[COUNT] = at;
  }

  [[nodiscard]] constexpr std::string_view operator[](std::size_t index) const noexcept {
    return {text_.data() + start_[index], start_[index + 1] - start_[index]};
  }
  // By a key enum whose values are the names' indices, as a shape's keys are.
  template <class Key>
    requires std::is_enum_v<Key>
  [[nodiscard]] constexpr std::string_view operator[](Key key) const noexcept {
    return (*this)[static_cast<std::size_t>(key)];
  }

  // All the leads' bytes: with a record's values and its closing brace, its whole written text.
  [[nodiscard]] static constexpr std::size_t text_size() noexcept { return TEXT_SIZE; }

 private:
  std::array<char, TEXT_SIZE> text_{};
  std::array<std::size_t, COUNT + 1> start_{};
};

// The leads of a record shape's keys (see record_shape.h), in key order.
template <const auto& SHAPE>
inline constexpr JsonLeads<json_leads_size(SHAPE.keys().names),
                           std::remove_cvref_t<decltype(SHAPE)>::SIZE>
    JSON_MEMBER_LEADS{SHAPE.keys().names, JsonLeadForm::members};

// The leads of a union's alternatives, from the array of their names.
template <const auto& NAMES>
inline constexpr JsonLeads<json_leads_size(NAMES),
                           std::tuple_size_v<std::remove_cvref_t<decltype(NAMES)>>>
    JSON_ALTERNATIVE_LEADS{NAMES, JsonLeadForm::alternatives};

// One lead as an array whose size is known at compile time, for the hot writers and matchers
// that copy or compare it whole: entry `INDEX` of `LEADS`, then `TAIL` (such as the opening quote
// of a string value).
template <const auto& LEADS, auto INDEX, char... TAIL>
inline constexpr auto JSON_LEAD_BYTES = [] {
  constexpr std::string_view LEAD = LEADS[INDEX];
  std::array<char, LEAD.size() + sizeof...(TAIL)> bytes{};
  std::size_t at = 0;
  for (const char c : LEAD) bytes[at++] = c;
  ((bytes[at++] = TAIL), ...);
  return bytes;
}();

}  // namespace pm
