/*
 * Builds error text: a path is written by recursing through its parents to the root and appending
 * on the way back, then joined with message and mark.
 */
#include "yaml/record_reader.h"

namespace pm {

namespace {

// The root's dot is dropped before a key, giving "a.b".
void append_parent(std::string& out, const YamlPath& parent) {
  if (parent.kind == YamlPath::Kind::Root) return;
  append_yaml_path(out, parent);
  out += '.';
}

}  // namespace

void append_yaml_path(std::string& out, const YamlPath& path) {
  switch (path.kind) {
    case YamlPath::Kind::Root:
      out += '.';
      return;
    case YamlPath::Kind::Seq:
      // A position keeps the root's dot: a top-level list starts at ".[0]".
      append_yaml_path(out, *path.parent);
      out += '[';
      out += std::to_string(path.index);
      out += ']';
      return;
    case YamlPath::Kind::Map:
      append_parent(out, *path.parent);
      out += path.key;
      return;
    case YamlPath::Kind::Unknown:
      append_parent(out, *path.parent);
      out += '?';
      return;
  }
}

void append_yaml_mark(std::string& out, YamlMark mark) {
  if (mark.line == 0 && mark.column == 0) return;
  out += " at line ";
  out += std::to_string(mark.line + 1);
  out += " column ";
  out += std::to_string(mark.column + 1);
}

std::string YamlReadError::text() const {
  // Complete messages are never placed, so they leave here unchanged.
  if (!placed) return message;
  std::string out;
  if (path != ".") {
    out = path;
    out += ": ";
  }
  out += message;
  append_yaml_mark(out, mark);
  return out;
}

}  // namespace pm
