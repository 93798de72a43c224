#include <string_view>

#include "base/escape.h"
#include "rules/document.h"
#include "rules/document_shapes.h"
#include "rules/document_tree.h"
#include "yaml/events.h"
#include "yaml/record_reader.h"
#include "yaml/scalar.h"

namespace pm {

namespace {

class YamlRulebookReader : public YamlRecordReader<YamlRulebookReader> {
 public:
  using YamlRecordReader::read;
  using YamlRecordReader::YamlRecordReader;

  [[nodiscard]] YamlResult<void> read(YamlPlace h, Document& doc) {
    return read_record<DOCUMENT_SHAPE>(h, doc);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Definition& def) {
    return read_record<DEFINITION_SHAPE>(h, def);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Trigger& trigger) {
    return read_record<TRIGGER_SHAPE>(h, trigger);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Scope& scope) {
    return read_record<SCOPE_SHAPE>(h, scope);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Expectation& expect) {
    return read_record<EXPECTATION_SHAPE>(h, expect);
  }
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Exclusions& exclude) {
    return read_record<EXCLUSIONS_SHAPE>(h, exclude);
  }

  // A scalar holding the name, or a value tagged with the name (`!go_back`) on an empty or null
  // plain scalar.
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Action& out) {
    std::uint32_t replay = 0;
    const auto v = take(h, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const std::string_view tag = doc().tag(ev);
    const bool tagged = is_local_tag(tag);
    if (ev.kind == YamlEventKind::Scalar || tagged) {
      auto action = action_from_name(tagged ? tag_name(tag) : doc().value(ev));
      if (!action) return fail(YamlReadError{std::move(action.error())}, ev.mark, *h.path);
      if (!tagged) {
        out = *action;
        return {};
      }
      if (ev.kind == YamlEventKind::Scalar) {
        const std::string_view value = doc().value(ev);
        if (ev.style == YamlScalarStyle::Plain && (value.empty() || is_yaml_null(value))) {
          out = *action;
          return {};
        }
        return fail(
            YamlReadError{"invalid value: string " + escape_debug(value) + ", expected null"},
            ev.mark, *h.path);
      }
      return fail(invalid_type(ev, "unit"), ev.mark, *h.path);
    }
    if (ev.kind == YamlEventKind::SequenceStart || ev.kind == YamlEventKind::MappingStart)
      return fail(invalid_type(ev, "a YAML tag starting with '!'"), ev.mark, *h.path);
    return std::unexpected(out_of_events());
  }

  // The value is read whole into the tree first; only then are its two shapes tried.
  [[nodiscard]] YamlResult<void> read(YamlPlace h, Spec& spec) {
    SpecTree tree;
    if (auto t = read_tree(h, tree); !t) return t;
    auto matched = tree.to_spec();
    if (!matched) return yaml_failure(std::string(SPEC_MISMATCH));
    spec = std::move(*matched);
    return {};
  }

 private:
  [[nodiscard]] static bool is_local_tag(std::string_view tag) noexcept {
    return !tag.empty() && tag[0] == '!';
  }
  [[nodiscard]] static std::string_view tag_name(std::string_view tag) noexcept {
    // A lone "!" stays as it is, so the name looked up is not empty.
    return tag.size() > 1 ? tag.substr(1) : tag;
  }

  // Any value, into the tree. A local tag anywhere in it is refused at once.
  [[nodiscard]] YamlResult<void> read_tree(YamlPlace h0, SpecTree& tree) {
    std::uint32_t replay = 0;
    const auto v = take(h0, replay);
    if (!v) return std::unexpected(v.error());
    const YamlEvent& ev = v->event;
    const YamlPlace h = v->here;
    if (is_local_tag(doc().tag(ev)))
      return fail(YamlReadError{"untagged and internally tagged enums do not support enum input"},
                  ev.mark, *h.path);
    if (ev.kind == YamlEventKind::Scalar) {
      const YamlScalarValue s = resolve_scalar(doc().value(ev), doc().tag(ev), ev.style);
      using Kind = YamlScalarValue::Kind;
      switch (s.kind) {
        case Kind::Null:
          tree.add_null();
          return {};
        case Kind::Bool:
          tree.add_bool();
          return {};
        case Kind::Unsigned:
          tree.add_unsigned(s.unsigned_value);
          return {};
        case Kind::Signed:
          tree.add_signed();
          return {};
        case Kind::Float:
          tree.add_float();
          return {};
        case Kind::String:
          tree.add_lasting_string(s.text);
          return {};
        // The tree holds integers of 64 bits; like the JSON reader, it keeps a wider one as a
        // float, which no shape of an action takes either.
        case Kind::WideUnsigned:
        case Kind::WideSigned:
          tree.add_float();
          return {};
        case Kind::Mistagged:
          return fail(YamlReadError{yaml_scalar_mismatch(s, "any value")}, ev.mark, *h.path);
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
      YamlPath path{YamlPath::Kind::Seq, h.path, {}, count};
      if (map) {
        const YamlEvent& key_event = *p;
        if (auto k = read_tree(YamlPlace{h.pos, h.path, *depth}, tree); !k)
          return fail(std::move(k.error()), ev.mark, *h.path);
        path = key_event.kind == YamlEventKind::Scalar
                   ? YamlPath{YamlPath::Kind::Map, h.path, doc().value(key_event), 0}
                   : YamlPath{YamlPath::Kind::Unknown, h.path, {}, 0};
      }
      if (auto e = read_tree(YamlPlace{h.pos, &path, *depth}, tree); !e)
        return fail(std::move(e.error()), ev.mark, *h.path);
    }
    tree.close(node, count);
    return {};
  }
};

}  // namespace

std::expected<Document, std::string> read_document_yaml(std::string_view text) {
  const YamlDocument events = load_yaml_document(text);
  YamlRulebookReader reader(events);
  Document doc;
  if (auto read = reader.read_document(doc); !read) return std::unexpected(read.error().text());
  return doc;
}

}  // namespace pm
