#include "audit/record_json.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "audit/record_keys.h"
#include "json/record_reader.h"
#include "json/variant.h"
#include "policy/action_json.h"

namespace pm {
namespace {

class JournalLineReader : public JsonRecordReader<JournalLineReader> {
 public:
  static constexpr UnknownKeys UNKNOWN_KEYS = UnknownKeys::refuse;

  using JsonRecordReader::JsonRecordReader;
  using JsonRecordReader::read;

  JsonResult<void> read(Record& record) {
    // The end is checked only once the body has been read, so a body error is the one reported,
    // and a complete record followed by further text still fails.
    if (auto body = read_record<RECORD_SHAPE>(record); !body) return body;
    return r_.end_of_text();
  }
  JsonResult<void> read(Action& action) { return store(read_action_json(r_), action); }
  JsonResult<void> read(TriggerKind& trigger) { return store(read_trigger_kind_json(r_), trigger); }
  JsonResult<void> read(Outcome& outcome) { return store(read_outcome_json(r_), outcome); }
};

// A line exactly as write_record_json writes it: its keys in its order, no blanks, names and a
// rule id that need no escape. Nearly every line of a journal is one, and reading it so costs a
// fraction of the general reader's key lookups and string parses. Whatever this reader takes,
// the general one reads to the same record; anything else it leaves to the general one.
class WrittenLine {
 public:
  explicit WrittenLine(std::string_view text) noexcept
      : p_(text.data()), end_(text.data() + text.size()) {}

  // Fills every member of `r` when the text is a written line; leaves some filled otherwise.
  [[nodiscard]] bool read(Record& r) {
    using enum RecordKey;
    constexpr char QUOTE = '"';
    return lead<unix_seconds>() && number(r.unix_seconds) && lead<run>() && number(r.run) &&
           lead<book>() && number(r.book) && lead<rule, QUOTE>() && text(r.rule) && lead<step>() &&
           number(r.step) && lead<action, QUOTE>() && name(ACTION_NAMES, r.action) &&
           lead<trigger, QUOTE>() && name(TRIGGER_KIND_NAMES, r.trigger) &&
           lead<outcome, QUOTE>() && name(OUTCOME_NAMES, r.outcome) && lead<dispatch_us>() &&
           dispatch(r.dispatch_us) && lead<elapsed_us>() && number(r.elapsed_us) && literal("}") &&
           p_ == end_;
  }

 private:
  [[nodiscard]] static bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

  template <std::size_t N>
  [[nodiscard]] bool literal(const char* s) noexcept {
    if (static_cast<std::size_t>(end_ - p_) < N || std::memcmp(p_, s, N) != 0) return false;
    p_ += N;
    return true;
  }
  template <std::size_t N>
  [[nodiscard]] bool literal(const char (&s)[N]) noexcept {
    return literal<N - 1>(s);
  }
  // The key's lead, then `TAIL`.
  template <RecordKey KEY, char... TAIL>
  [[nodiscard]] bool lead() noexcept {
    constexpr const auto& BYTES = JSON_LEAD_BYTES<RECORD_LEADS, KEY, TAIL...>;
    return literal<BYTES.size()>(BYTES.data());
  }

  // A JSON integer that fits 64 bits: no sign, no leading zero, nothing of a fraction after it
  // (what follows must be the next key's comma or the closing brace, which the caller checks).
  [[nodiscard]] bool number(std::uint64_t& out) noexcept {
    // Nineteen digits always fit; only a twentieth can overflow.
    constexpr std::size_t SAFE_DIGITS = 19;
    const char* start = p_;
    const char* safe_end =
        end_ - p_ > static_cast<std::ptrdiff_t>(SAFE_DIGITS) ? p_ + SAFE_DIGITS : end_;
    std::uint64_t value = 0;
    while (p_ != safe_end && is_digit(*p_)) value = value * 10 + static_cast<unsigned>(*p_++ - '0');
    if (p_ == start || (*start == '0' && p_ - start > 1)) return false;
    if (p_ != end_ && is_digit(*p_)) {
      constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
      const auto digit = static_cast<unsigned>(*p_++ - '0');
      if (value > (MAX - digit) / 10) return false;
      value = value * 10 + digit;
      if (p_ != end_ && is_digit(*p_)) return false;
    }
    out = value;
    return true;
  }

  [[nodiscard]] bool dispatch(std::optional<std::uint64_t>& out) noexcept {
    if (literal("null")) {
      out.reset();
      return true;
    }
    return number(out.emplace());
  }

  // After the opening quote: up to the closing one, ASCII from the space up without an escape,
  // which is its own decoded text and valid UTF-8.
  [[nodiscard]] std::optional<std::string_view> text() noexcept {
    const char* start = p_;
    for (; p_ != end_; ++p_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') return std::string_view(start, static_cast<std::size_t>(p_++ - start));
      if (c < 0x20 || c >= 0x80 || c == '\\') return std::nullopt;
    }
    return std::nullopt;
  }

  [[nodiscard]] bool text(std::string& out) {
    const auto t = text();
    if (!t) return false;
    out.assign(*t);
    return true;
  }

  template <class Enum, std::size_t N>
  [[nodiscard]] bool name(const std::array<std::string_view, N>& names, Enum& out) noexcept {
    const auto t = text();
    if (!t) return false;
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == *t) {
        out = static_cast<Enum>(i);
        return true;
      }
    }
    return false;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

bool read_written_record_json(std::string_view text, Record& out) {
  return WrittenLine(text).read(out);
}

std::optional<Record> read_written_record_json(std::string_view text) {
  std::optional<Record> record(std::in_place);
  if (!WrittenLine(text).read(*record)) record.reset();
  return record;
}

JsonResult<Record> read_record_json_general(std::string_view text) {
  JournalLineReader reader(text);
  Record record;
  if (auto read = reader.read(record); !read) return std::unexpected(std::move(read.error()));
  return record;
}

JsonResult<Outcome> read_outcome_json(JsonReader& reader) {
  return read_json_unit_variant<Outcome>(reader, OUTCOME_NAMES);
}

JsonResult<TriggerKind> read_trigger_kind_json(JsonReader& reader) {
  return read_json_unit_variant<TriggerKind>(reader, TRIGGER_KIND_NAMES);
}

JsonResult<Record> read_record_json(std::string_view text) {
  JsonResult<Record> record(std::in_place);
  if (!WrittenLine(text).read(*record)) record = read_record_json_general(text);
  return record;
}

}  // namespace pm
