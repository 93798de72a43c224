#include "yaml/events.h"

#include <yaml.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace pm {

namespace {

// The first character the parser would refuse, with the position it would have had.
struct Refusal {
  std::size_t byte_offset = 0;
  YamlMark mark;
};

[[nodiscard]] constexpr bool allowed_by_parser(std::uint32_t c) noexcept {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
         (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes like the parser's reader and counts characters and line breaks like its scanner (CR
// LF, CR, LF, NEL, LS and PS end a line); stops at the first character the reader refuses, or
// at `limit`.
Refusal scan(std::string_view text, std::size_t limit, bool& refused) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = std::min(text.size(), limit);
  std::size_t p = 0;
  if (text.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) p = 3;
  YamlMark mark;
  bool after_cr = false;
  refused = true;
  while (p < n) {
    const unsigned char octet = bytes[p];
    std::uint32_t value = octet;
    std::size_t width = 1;
    if (octet >= 0x80) {
      width = (octet & 0xE0) == 0xC0   ? 2
              : (octet & 0xF0) == 0xE0 ? 3
              : (octet & 0xF8) == 0xF0 ? 4
                                       : 0;
      if (width == 0 || width > text.size() - p) return Refusal{p, mark};
      value = octet & (width == 2 ? 0x1F : width == 3 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < width; ++k) {
        const unsigned char trailing = bytes[p + k];
        if ((trailing & 0xC0) != 0x80) return Refusal{p, mark};
        value = (value << 6) | (trailing & 0x3F);
      }
      if ((width == 2 && value < 0x80) || (width == 3 && value < 0x800) ||
          (width == 4 && value < 0x10000) || (value >= 0xD800 && value <= 0xDFFF) ||
          value > 0x10FFFF)
        return Refusal{p, mark};
    }
    if (!allowed_by_parser(value)) return Refusal{p, mark};
    p += width;
    ++mark.index;
    if (value == '\n' && after_cr) {
      after_cr = false;  // the second half of CR LF: the line was already counted
      continue;
    }
    after_cr = value == '\r';
    if (value == '\n' || value == '\r' || value == 0x85 || value == 0x2028 || value == 0x2029) {
      ++mark.line;
      mark.column = 0;
    } else {
      ++mark.column;
    }
  }
  refused = false;
  return Refusal{p, mark};
}

// Bytes that stand for themselves in a text the reader takes whole: printable ASCII, tab, line
// feed and carriage return.
constexpr auto PLAIN_ASCII = [] {
  std::array<bool, 256> table{};
  for (int b = 0x20; b <= 0x7E; ++b) table[static_cast<std::size_t>(b)] = true;
  table['\t'] = table['\n'] = table['\r'] = true;
  return table;
}();

struct TextCheck {
  std::optional<Refusal> refusal;
  // Only PLAIN_ASCII bytes: the parser's character positions are then byte offsets.
  bool plain_ascii = false;
};

TextCheck check_text(std::string_view text) noexcept {
  // Most rulebooks are plain ASCII throughout: only a text with anything else needs the decoder
  // that counts positions.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t p = 0;
  // Eight bytes at a time while none is below 0x20 or above 0x7E; a word with one (a line
  // feed, mostly) is looked at byte by byte.
  constexpr std::uint64_t ONES = 0x0101'0101'0101'0101u;
  constexpr std::uint64_t HIGH = 0x8080'8080'8080'8080u;
  for (; p + 8 <= text.size(); p += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + p, sizeof w);
    const std::uint64_t odd = ((w - 0x20 * ONES) & ~w) | (w + ONES) | w;
    if ((odd & HIGH) == 0) continue;
    std::size_t k = 0;
    while (k < 8 && PLAIN_ASCII[bytes[p + k]]) ++k;
    if (k < 8) break;
  }
  while (p < text.size() && PLAIN_ASCII[bytes[p]]) ++p;
  if (p == text.size()) return TextCheck{std::nullopt, true};
  bool refused = false;
  const Refusal r = scan(text, text.size(), refused);
  if (!refused) return TextCheck{};
  return TextCheck{r, false};
}

// Where a scalar's value stands in a plain ASCII text as written, if it does: a plain scalar on
// one line is its own text; a quoted one on one line is the text between its quotes unless an
// escape ('' or a backslash) made the value differ. An anchor or a tag moves the event's start
// away from the scalar, so such a scalar is kept apart.
std::optional<std::string_view> value_in_text(std::string_view text,
                                              const yaml_event_t& e) noexcept {
  const auto& scalar = e.data.scalar;
  if (scalar.anchor || scalar.tag || e.start_mark.line != e.end_mark.line) return std::nullopt;
  const std::size_t start = e.start_mark.index;
  const std::size_t end = e.end_mark.index;
  if (start > end || end > text.size()) return std::nullopt;
  const std::string_view written = text.substr(start, end - start);
  std::string_view inner;
  switch (scalar.style) {
    case YAML_PLAIN_SCALAR_STYLE:
      inner = written;
      break;
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: {
      const char quote = scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE ? '\'' : '"';
      if (written.size() < 2 || written.front() != quote || written.back() != quote)
        return std::nullopt;
      inner = written.substr(1, written.size() - 2);
      if (quote == '"' && inner.find('\\') != std::string_view::npos) return std::nullopt;
      break;
    }
    default:
      return std::nullopt;
  }
  if (inner.size() != scalar.length) return std::nullopt;
  return inner;
}

void append_position(std::string& out, YamlMark mark) {
  out += " at line ";
  out += std::to_string(mark.line + 1);
  out += " column ";
  out += std::to_string(mark.column + 1);
}

YamlMark to_mark(const yaml_mark_t& m) noexcept {
  return YamlMark{static_cast<std::uint32_t>(m.index), static_cast<std::uint32_t>(m.line),
                  static_cast<std::uint32_t>(m.column)};
}

std::string syntax_message(const yaml_parser_t& parser, std::string_view text) {
  std::string message =
      parser.problem ? parser.problem : "libyaml parser failed but there is no error";
  YamlMark problem_mark = to_mark(parser.problem_mark);
  if (parser.error == YAML_READER_ERROR) {
    // The reader knows only a byte offset; count the position the scanner would have given.
    bool refused = false;
    problem_mark = scan(text, parser.problem_offset, refused).mark;
  }
  append_position(message, problem_mark);
  if (parser.context) {
    const YamlMark context_mark = to_mark(parser.context_mark);
    if (context_mark.line != problem_mark.line || context_mark.column != problem_mark.column) {
      message += ", ";
      message += parser.context;
      append_position(message, context_mark);
    }
  }
  return message;
}

// The parser reads the text through a handler that never hands it the refused character
// together with the text before it: the parser then gives every event that it can make from
// that text before it asks for more and meets the refusal, as if it read character by character.
//
// The handler also keeps deep flow nesting cheap. Each token costs the scanner a walk over the
// possible simple keys of every open flow level, and a "[" or "{" that may still start a key
// holds back its events until the scanner is 1024 characters further on the same line, so a
// line of brackets costs the square of its length before the first event comes. The handler
// gives the text in small pieces and, once the scanner stands between tokens deeper than the
// nesting limit, looks at what follows: when that is only opening brackets and short runs of
// blanks for longer than the scanner could look ahead, none of the open brackets can become a
// key and the scanner meets no error there, so the events up to the limit are those of the text
// given so far, and the handler ends the input.
class Parser {
 public:
  Parser(std::string_view text, std::size_t refusal_offset) noexcept
      : text_(text), cut_(refusal_offset) {
    ok_ = yaml_parser_initialize(&parser_) != 0;
    if (ok_) yaml_parser_set_input(&parser_, &Parser::read, this);
  }
  ~Parser() {
    if (ok_) yaml_parser_delete(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  [[nodiscard]] bool ok() const noexcept { return ok_; }
  yaml_parser_t& get() noexcept { return parser_; }

 private:
  // Small enough that the scanner cannot get far beyond the limit between two looks.
  static constexpr std::size_t PIECE = 256;
  // The scanner decides a possible key within 1024 characters; then it reads one more token,
  // after at most a run of blanks, and caches four characters.
  static constexpr std::size_t MAX_BLANK_RUN = 32;
  static constexpr std::size_t SETTLED_AHEAD = 1024 + MAX_BLANK_RUN + 44;

  static int read(void* data, unsigned char* buffer, std::size_t size, std::size_t* size_read) {
    auto* self = static_cast<Parser*>(data);
    if (!self->ended_ && self->nesting_settled()) self->ended_ = true;
    if (self->ended_) {
      *size_read = 0;
      return 1;
    }
    const std::size_t end = self->pos_ < self->cut_ ? self->cut_ : self->text_.size();
    const std::size_t n = std::min({size, PIECE, end - self->pos_});
    std::memcpy(buffer, self->text_.data() + self->pos_, n);
    self->pos_ += n;
    *size_read = n;
    return 1;
  }

  [[nodiscard]] static bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

  [[nodiscard]] bool nesting_settled() const noexcept {
    const yaml_parser_t& p = parser_;
    if (p.flow_level <= static_cast<int>(YAML_MAX_NESTING) || p.tokens.head == p.tokens.tail)
      return false;
    // Between tokens: the last token opened a flow collection and only blanks followed it.
    const yaml_token_t& last = p.tokens.tail[-1];
    if (last.type != YAML_FLOW_SEQUENCE_START_TOKEN && last.type != YAML_FLOW_MAPPING_START_TOKEN)
      return false;
    // A required key that goes stale is an error whose position depends on where the text ends.
    for (const yaml_simple_key_t* key = p.simple_keys.start; key != p.simple_keys.top; ++key)
      if (key->possible && key->required) return false;
    // The scanner's byte offset: what was handed over less what the parser holds unread.
    const auto held = static_cast<std::size_t>(p.raw_buffer.last - p.raw_buffer.pointer) +
                      static_cast<std::size_t>(p.buffer.last - p.buffer.pointer);
    if (held > pos_) return false;
    const std::size_t at = pos_ - held;
    const std::size_t blanks = p.mark.index - last.end_mark.index;
    if (p.mark.index < last.end_mark.index || blanks > at || blanks > MAX_BLANK_RUN) return false;
    for (std::size_t i = at - blanks; i < at; ++i)
      if (!is_blank(text_[i])) return false;
    const std::size_t stop = std::min(text_.size(), at + SETTLED_AHEAD);
    std::size_t run = 0;
    for (std::size_t i = at; i < stop; ++i) {
      const char c = text_[i];
      if (c == '[' || c == '{') {
        run = 0;
      } else if (!is_blank(c) || ++run > MAX_BLANK_RUN) {
        return false;
      }
    }
    return true;
  }

  std::string_view text_;
  std::size_t cut_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  yaml_parser_t parser_{};
  bool ok_ = false;
};

class Event {
 public:
  Event() noexcept = default;
  ~Event() {
    if (filled_) yaml_event_delete(&event_);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  [[nodiscard]] bool parse(yaml_parser_t& parser) noexcept {
    filled_ = yaml_parser_parse(&parser, &event_) != 0;
    return filled_;
  }
  const yaml_event_t& get() const noexcept { return event_; }

 private:
  yaml_event_t event_{};
  bool filled_ = false;
};

YamlScalarStyle to_style(yaml_scalar_style_t s) noexcept {
  switch (s) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
      return YamlScalarStyle::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
      return YamlScalarStyle::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE:
      return YamlScalarStyle::Literal;
    case YAML_FOLDED_SCALAR_STYLE:
      return YamlScalarStyle::Folded;
    default:
      return YamlScalarStyle::Plain;
  }
}

}  // namespace

std::uint32_t YamlDocument::span(std::uint32_t index) const noexcept {
  const YamlEvent& e = events_[index];
  if (e.kind == YamlEventKind::SequenceStart || e.kind == YamlEventKind::MappingStart) {
    const std::uint32_t last =
        std::min<std::uint32_t>(e.link, static_cast<std::uint32_t>(events_.size()) - 1);
    return last - index + 1;
  }
  return 1;
}

std::uint64_t YamlDocument::span_bytes(std::uint32_t index) const noexcept {
  if (bytes_before_.empty()) return 0;
  return bytes_before_[index + span(index)] - bytes_before_[index];
}

YamlDocument load_yaml_document(std::string_view text) {
  YamlDocument doc;
  doc.text_ = text;
  const TextCheck check = check_text(text);
  const std::optional<Refusal>& refusal = check.refusal;
  Parser parser(text, refusal ? refusal->byte_offset : text.size());
  if (!parser.ok()) {
    doc.error_ = "libyaml parser failed but there is no error";
    return doc;
  }
  // One event per 11 to 12 bytes of an ordinary rulebook, so one per 6 leaves room for the denser
  // ones without a regrowth (room never touched costs nothing), and scalars of about half its text,
  // most of which a plain ASCII text holds as written.
  doc.events_.reserve(text.size() / 6 + 16);
  doc.arena_.reserve((check.plain_ascii ? text.size() / 16 : text.size() / 2) + 16);
  std::unordered_map<std::string, std::uint32_t> anchors;
  std::vector<std::uint32_t> open;  // start events whose end has not come yet
  bool document_ended = false;
  bool saw_alias = false;

  const auto store = [&](const unsigned char* data, std::size_t length, std::uint32_t& offset,
                         std::uint32_t& stored_length) {
    offset = static_cast<std::uint32_t>(doc.arena_.size());
    stored_length = static_cast<std::uint32_t>(length);
    if (length) doc.arena_.append(reinterpret_cast<const char*>(data), length);
  };
  const auto anchor = [&](const unsigned char* name) {
    if (name)
      anchors[reinterpret_cast<const char*>(name)] = static_cast<std::uint32_t>(doc.events_.size());
  };

  for (;;) {
    Event event;
    if (!event.parse(parser.get())) {
      // A failure after the first document means that the text goes on.
      if (document_ended)
        doc.more_documents_ = true;
      else
        doc.error_ = syntax_message(parser.get(), text);
      break;
    }
    const yaml_event_t& e = event.get();
    if (document_ended) {
      // Anything but the end of the stream is a second document.
      doc.more_documents_ = e.type != YAML_STREAM_END_EVENT;
      break;
    }
    YamlEvent out;
    out.mark = to_mark(e.start_mark);
    bool done = false;
    switch (e.type) {
      case YAML_STREAM_START_EVENT:
      case YAML_DOCUMENT_START_EVENT:
      case YAML_NO_EVENT:
        continue;
      case YAML_DOCUMENT_END_EVENT:
        document_ended = true;
        continue;
      case YAML_STREAM_END_EVENT:
        if (doc.events_.empty()) {
          out.kind = YamlEventKind::Void;
          doc.events_.push_back(out);
        }
        done = true;
        break;
      case YAML_ALIAS_EVENT: {
        const auto found = anchors.find(reinterpret_cast<const char*>(e.data.alias.anchor));
        if (found == anchors.end()) {
          std::string message = "unknown anchor";
          if (out.mark.line != 0 || out.mark.column != 0) append_position(message, out.mark);
          doc.error_ = std::move(message);
          done = true;
          break;
        }
        out.kind = YamlEventKind::Alias;
        out.link = found->second;
        saw_alias = true;
        doc.events_.push_back(out);
        break;
      }
      case YAML_SCALAR_EVENT:
        anchor(e.data.scalar.anchor);
        out.kind = YamlEventKind::Scalar;
        out.style = to_style(e.data.scalar.style);
        if (const auto written = check.plain_ascii ? value_in_text(text, e) : std::nullopt) {
          out.value_in_text = true;
          out.value_offset = static_cast<std::uint32_t>(written->data() - text.data());
          out.value_length = static_cast<std::uint32_t>(written->size());
        } else {
          store(e.data.scalar.value, e.data.scalar.length, out.value_offset, out.value_length);
        }
        if (e.data.scalar.tag)
          store(e.data.scalar.tag,
                std::char_traits<char>::length(reinterpret_cast<const char*>(e.data.scalar.tag)),
                out.tag_offset, out.tag_length);
        doc.events_.push_back(out);
        break;
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (open.size() == YAML_MAX_NESTING) {
          doc.error_ = "recursion limit exceeded";
          append_position(*doc.error_, out.mark);
          done = true;
          break;
        }
        const bool sequence = e.type == YAML_SEQUENCE_START_EVENT;
        const unsigned char* tag = sequence ? e.data.sequence_start.tag : e.data.mapping_start.tag;
        anchor(sequence ? e.data.sequence_start.anchor : e.data.mapping_start.anchor);
        out.kind = sequence ? YamlEventKind::SequenceStart : YamlEventKind::MappingStart;
        if (tag)
          store(tag, std::char_traits<char>::length(reinterpret_cast<const char*>(tag)),
                out.tag_offset, out.tag_length);
        open.push_back(static_cast<std::uint32_t>(doc.events_.size()));
        doc.events_.push_back(out);
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        out.kind = e.type == YAML_SEQUENCE_END_EVENT ? YamlEventKind::SequenceEnd
                                                     : YamlEventKind::MappingEnd;
        if (!open.empty()) {
          doc.events_[open.back()].link = static_cast<std::uint32_t>(doc.events_.size());
          open.pop_back();
        }
        doc.events_.push_back(out);
        break;
    }
    if (done) break;
  }
  for (const std::uint32_t start : open)
    doc.events_[start].link = static_cast<std::uint32_t>(doc.events_.size());
  // The scalar bytes before each event bound what replaying an alias copies; without aliases
  // nothing is replayed.
  if (saw_alias) {
    doc.bytes_before_.resize(doc.events_.size() + 1);
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < doc.events_.size(); ++i) {
      doc.bytes_before_[i] = bytes;
      bytes += doc.events_[i].value_length;
    }
    doc.bytes_before_[doc.events_.size()] = bytes;
  }
  return doc;
}

}  // namespace pm
