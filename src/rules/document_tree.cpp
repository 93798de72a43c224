/*
 * Builds the tree of an `action` value and decides which form it has. The nodes lie in one vector,
 * each parent directly before its children, and the node after a subtree is found by adding its
 * extent. That extent is right only once a container has been closed, so open and close must pair
 * up before to_spec looks at the tree from node 0.
 */
#include "rules/document_tree.h"

namespace pm {

void SpecTree::add_string(std::string_view value) {
  Node& n = push(Kind::String);
  // Stores an offset and not a view, because text_ may move as it grows. After "type", the string
  // "keys" gets offset 4 and length 4.
  n.text_offset = static_cast<std::uint32_t>(text_.size());
  n.text_length = static_cast<std::uint32_t>(value.size());
  text_ += value;
}

// Gives an index, since a reference to the node could dangle once further nodes are pushed.
std::uint32_t SpecTree::open(Kind kind) {
  push(kind);
  return static_cast<std::uint32_t>(nodes_.size() - 1);
}

void SpecTree::close(std::uint32_t node, std::uint32_t count) noexcept {
  nodes_[node].count = count;
  // A container opened at node 2 and closed when there are 6 nodes has extent 4, itself included.
  nodes_[node].extent = static_cast<std::uint32_t>(nodes_.size()) - node;
}

std::optional<Action> SpecTree::as_action(std::uint32_t node) const {
  const Node& n = nodes_[node];
  if (n.kind == Kind::String) {
    const auto a = action_from_name(text(n));
    if (a) return *a;
    return std::nullopt;
  }
  if (n.kind != Kind::Mapping || n.count != 1) return std::nullopt;
  const std::uint32_t key = node + 1;
  // Skips the key's whole subtree, as the key may be a container itself.
  const std::uint32_t value = key + nodes_[key].extent;
  if (nodes_[value].kind != Kind::Null) return std::nullopt;
  if (nodes_[key].kind == Kind::String) {
    const auto a = action_from_name(text(nodes_[key]));
    if (a) return *a;
    return std::nullopt;
  }
  if (nodes_[key].kind == Kind::Unsigned) return action_from_code(nodes_[key].unsigned_value);
  return std::nullopt;
}

// An empty sequence gives an empty list, not a failure; one element that is no string refuses the
// whole list.
std::optional<std::vector<std::string>> SpecTree::as_string_list(std::uint32_t node) const {
  const Node& n = nodes_[node];
  if (n.kind != Kind::Sequence) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(n.count);
  std::uint32_t child = node + 1;
  for (std::uint32_t i = 0; i < n.count; ++i) {
    if (nodes_[child].kind != Kind::String) return std::nullopt;
    list.emplace_back(text(nodes_[child]));
    child += nodes_[child].extent;
  }
  return list;
}

std::optional<Chord> SpecTree::as_chord(std::uint32_t node) const {
  const Node& n = nodes_[node];
  Chord chord;
  if (n.kind == Kind::Sequence) {
    if (n.count != 2) return std::nullopt;
    const std::uint32_t type = node + 1;
    const std::uint32_t keys = type + nodes_[type].extent;
    if (nodes_[type].kind != Kind::String) return std::nullopt;
    auto list = as_string_list(keys);
    if (!list) return std::nullopt;
    chord.type = std::string(text(nodes_[type]));
    chord.keys = std::move(*list);
    return chord;
  }
  if (n.kind != Kind::Mapping) return std::nullopt;
  bool seen_type = false;
  bool seen_keys = false;
  std::uint32_t child = node + 1;
  for (std::uint32_t i = 0; i < n.count; ++i) {
    const Node& key = nodes_[child];
    const std::uint32_t value = child + key.extent;
    // 0 stands for type and 1 for keys. A key may be given by that number as well as by name, and
    // the two may come in either order.
    int field = -1;
    if (key.kind == Kind::String) {
      if (text(key) == "type")
        field = 0;
      else if (text(key) == "keys")
        field = 1;
    } else if (key.kind == Kind::Unsigned && key.unsigned_value <= 1) {
      field = static_cast<int>(key.unsigned_value);
    }
    if (field < 0) return std::nullopt;
    if (field == 0) {
      // A second `type` is refused, even where the first was given by number.
      if (seen_type || nodes_[value].kind != Kind::String) return std::nullopt;
      chord.type = std::string(text(nodes_[value]));
      seen_type = true;
    } else {
      if (seen_keys) return std::nullopt;
      auto list = as_string_list(value);
      if (!list) return std::nullopt;
      chord.keys = std::move(*list);
      seen_keys = true;
    }
    child = value + nodes_[value].extent;
  }
  if (!seen_type || !seen_keys) return std::nullopt;
  return chord;
}

std::optional<Spec> SpecTree::to_spec() const {
  if (nodes_.empty()) return std::nullopt;
  // A lone string can only be an action here, because a chord needs a sequence or a mapping.
  if (auto a = as_action(0)) return Spec{*a};
  if (auto c = as_chord(0)) return Spec{std::move(*c)};
  return std::nullopt;
}

}  // namespace pm
