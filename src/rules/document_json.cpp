/*
 * Fills a Document from JSON text through the shape tables, with one `read` overload for each
 * record. An `action` value takes a longer way, because its form is known only once it has been
 * read: read_tree copies it into a SpecTree, and the tree then decides between an action and a
 * chord. The first error ends the read, and a partly filled Document is dropped.
 */
#include <string_view>

#include "json/reader.h"
#include "json/record_reader.h"
#include "policy/action_json.h"
#include "rules/document.h"
#include "rules/document_shapes.h"
#include "rules/document_tree.h"

namespace pm {

namespace {

// Passes itself to its base as a template argument, which lets the shared record code reach the
// overloads here for nested records.
class JsonRulebookReader : public JsonRecordReader<JsonRulebookReader> {
 public:
  static constexpr UnknownKeys UNKNOWN_KEYS = UnknownKeys::refuse;

  using JsonRecordReader::JsonRecordReader;
  using JsonRecordReader::read;

  JsonResult<void> read(Document& doc) {
    if (auto body = read_record<DOCUMENT_SHAPE>(doc); !body) return body;
    // Checked after the record, so that text behind the closing brace is an error.
    return r_.end_of_text();
  }
  JsonResult<void> read(Definition& def) { return read_record<DEFINITION_SHAPE>(def); }
  JsonResult<void> read(Trigger& trigger) { return read_record<TRIGGER_SHAPE>(trigger); }
  JsonResult<void> read(Scope& scope) { return read_record<SCOPE_SHAPE>(scope); }
  JsonResult<void> read(Expectation& expect) { return read_record<EXPECTATION_SHAPE>(expect); }
  JsonResult<void> read(Exclusions& exclude) { return read_record<EXCLUSIONS_SHAPE>(exclude); }
  // Items of `steps` come this way, past the tree, so a chord cannot stand among them.
  JsonResult<void> read(Action& action) { return store(read_action_json(r_), action); }

  // The value is read whole into the tree first; only then are its two shapes tried.
  JsonResult<void> read(Spec& spec) {
    SpecTree tree;
    if (auto t = read_tree(tree); !t) return t;
    auto matched = tree.to_spec();
    if (!matched) return std::unexpected(JsonReader::custom(std::string(SPEC_MISMATCH)));
    spec = std::move(*matched);
    return {};
  }

 private:
  // Any value, into the tree; nesting takes levels like any list or record.
  JsonResult<void> read_tree(SpecTree& tree) {
    const int c = r_.skip_whitespace();
    switch (c) {
      case JsonReader::END:
        return std::unexpected(r_.peek_error(JSON_EOF_WHILE_PARSING_VALUE));
      case 'n':
        // The first letter is consumed here and parse_ident checks the rest. The node is added
        // before that check, which does no harm, as a failure discards the tree.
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
        // The tree takes a copy, so it does not depend on how long the reader keeps the parsed
        // string.
        tree.add_string(*s);
        return {};
      }
      case '[':
      case '{': {
        // The level taken here is given back by leave() below. Error returns skip that, since the
        // whole read ends with them.
        if (auto e = r_.enter(); !e) return e;
        const bool map = c == '{';
        const std::uint32_t node =
            tree.open(map ? SpecTree::Kind::Mapping : SpecTree::Kind::Sequence);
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
          // Counts a key and its value as one entry: {"type":"hotkey","keys":["a"]} closes with
          // count 2 although the tree then holds 6 nodes.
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
            case JsonNumber::Kind::Unsigned:
              tree.add_unsigned(n->unsigned_value);
              break;
            // Neither a negative nor a wider integer can be an action's code.
            case JsonNumber::Kind::Negative:
            case JsonNumber::Kind::Wide:
              tree.add_signed();
              break;
            case JsonNumber::Kind::Float:
              tree.add_float();
              break;
          }
          return {};
        }
        return std::unexpected(r_.peek_error(JSON_EXPECTED_VALUE));
    }
  }
};

}  // namespace

std::expected<Document, std::string> read_document_json(std::string_view text) {
  JsonRulebookReader reader(text);
  Document doc;
  if (auto read = reader.read(doc); !read) return std::unexpected(read.error().text());
  return doc;
}

}  // namespace pm
