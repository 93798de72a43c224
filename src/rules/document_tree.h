#pragma once
// The neutral tree that an `action` value is read into before its two shapes are tried: an
// approved action, or a chord. Both readers build it; deciding the shape is shared.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/document.h"

namespace pm {

class SpecTree {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Sequence, Mapping };

  // Leaves.
  void add_null() { push(Kind::Null); }
  void add_bool() { push(Kind::Bool); }
  void add_unsigned(std::uint64_t value) { push(Kind::Unsigned).unsigned_value = value; }
  void add_signed() { push(Kind::Signed); }
  void add_float() { push(Kind::Float); }
  // A string the tree copies, and one that outlives the tree (the YAML reader's scalars).
  void add_string(std::string_view text);
  void add_lasting_string(std::string_view text) {
    Node& n = push(Kind::String);
    n.lasting = text;
  }
  // A sequence or mapping: open it, add its elements (for a mapping, key and value in turn),
  // then close it with its element count (entries for a mapping).
  [[nodiscard]] std::uint32_t open(Kind kind);
  void close(std::uint32_t node, std::uint32_t count) noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return nodes_.size(); }

  // The action when the tree is a name or a one-entry mapping from a name (or a code) to null;
  // else the chord when it is {type, keys} or [type, keys] with a string and a list of strings;
  // else nothing.
  [[nodiscard]] std::optional<Spec> to_spec() const;

 private:
  struct Node {
    Kind kind = Kind::Null;
    std::uint32_t count = 0;   // elements or entries
    std::uint32_t extent = 1;  // nodes in the subtree, itself included
    std::uint32_t text_offset = 0;
    std::uint32_t text_length = 0;
    std::uint64_t unsigned_value = 0;
    std::string_view lasting;
  };

  Node& push(Kind kind) {
    Node& n = nodes_.emplace_back();
    n.kind = kind;
    return n;
  }
  [[nodiscard]] std::string_view text(const Node& n) const noexcept {
    if (n.lasting.data()) return n.lasting;
    return std::string_view(text_).substr(n.text_offset, n.text_length);
  }
  [[nodiscard]] std::optional<Action> as_action(std::uint32_t node) const;
  [[nodiscard]] std::optional<Chord> as_chord(std::uint32_t node) const;
  [[nodiscard]] std::optional<std::vector<std::string>> as_string_list(std::uint32_t node) const;

  std::vector<Node> nodes_;
  std::string text_;
};

}  // namespace pm
