#pragma once
// One YAML document as the list of its parser events, with the marks, styles, tags and anchors
// that the record readers need. Aliases are resolved to the event their anchor stands on, so a
// reader replays an alias by reading from that event again.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

// Mappings and sequences may nest this deep; the one that would go deeper ends the events with
// "recursion limit exceeded" at its position.
inline constexpr std::uint32_t YAML_MAX_NESTING = 128;

// 0-based and counted in characters, as the parser counts them; a leading byte-order mark is
// not counted.
struct YamlMark {
  std::uint32_t index = 0;
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  friend bool operator==(const YamlMark&, const YamlMark&) = default;
};

enum class YamlEventKind : std::uint8_t {
  Scalar,
  Alias,
  SequenceStart,
  SequenceEnd,
  MappingStart,
  MappingEnd,
  Void,  // the one event of a stream without any document
};

enum class YamlScalarStyle : std::uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

struct YamlEvent {
  YamlEventKind kind = YamlEventKind::Void;
  YamlScalarStyle style = YamlScalarStyle::Plain;
  // The value stands in the text exactly as written, and is read from there.
  bool value_in_text = false;
  // Alias: the index of the anchored event. Start: the index of its end event (the number of
  // events when the document was cut short before it).
  std::uint32_t link = 0;
  YamlMark mark;  // where the event starts
  std::uint32_t value_offset = 0;
  std::uint32_t value_length = 0;
  std::uint32_t tag_offset = 0;
  std::uint32_t tag_length = 0;  // 0: no tag
};

// The first document of a text. When the parser failed inside it, `error` holds the message and
// the events stop before the failure; readers report the error only if they run out of events.
// Scalars written out as they are meant (on one line, without escapes) are read from the text
// itself, which must outlive the document; the others are kept in the document.
class YamlDocument {
 public:
  [[nodiscard]] std::span<const YamlEvent> events() const noexcept { return events_; }
  [[nodiscard]] std::string_view value(const YamlEvent& e) const noexcept {
    return (e.value_in_text ? text_ : std::string_view(arena_))
        .substr(e.value_offset, e.value_length);
  }
  // The resolved tag ("!name" for a local tag, "tag:yaml.org,2002:str" for !!str), or empty.
  [[nodiscard]] std::string_view tag(const YamlEvent& e) const noexcept {
    return std::string_view(arena_).substr(e.tag_offset, e.tag_length);
  }
  [[nodiscard]] const std::optional<std::string>& error() const noexcept { return error_; }
  // The text goes on with a second document (or with a failure after the first one).
  [[nodiscard]] bool more_documents() const noexcept { return more_documents_; }
  // The events that reading the node at `index` goes through, the node itself included.
  [[nodiscard]] std::uint32_t span(std::uint32_t index) const noexcept;
  // The scalar bytes of those events.
  [[nodiscard]] std::uint64_t span_bytes(std::uint32_t index) const noexcept;

 private:
  friend YamlDocument load_yaml_document(std::string_view text);

  std::string_view text_;
  std::vector<YamlEvent> events_;
  std::vector<std::uint64_t> bytes_before_;  // scalar bytes of the events before each one
  std::string arena_;
  std::optional<std::string> error_;
  bool more_documents_ = false;
};

// Parses the text, which must outlive the document. A character that the parser refuses (a control
// character, invalid UTF-8) is found first; the parser is given only the text before it, and the
// refusal becomes the document's error after the events of that text, "{problem} at line {} column
// {}".
[[nodiscard]] YamlDocument load_yaml_document(std::string_view text);

}  // namespace pm
