/*
 * Turns one line of JSON into a Record by pairing a compile-time table of keys and members with a
 * reader class. read_record_json builds the reader over the text and starts it; the reader passes
 * the table to read_record and then requires the text to end. The members holding an action, a
 * trigger or an outcome go through the read overloads, which hand the shared reader position to
 * free functions. Errors travel back up as JsonResult values.
 */
#include "audit/record_json.h"

#include <cstdint>

#include "json/record_reader.h"
#include "json/variant.h"
#include "policy/action_json.h"

namespace pm {
namespace {

enum class RecordKey : std::uint8_t {
  unix_seconds,
  run,
  book,
  rule,
  step,
  action,
  trigger,
  outcome,
  dispatch_us,
  elapsed_us
};

// Only the dispatch time may be left out of an object; it then reads as none. The array form
// holds all ten values.
constexpr JsonShape RECORD_SHAPE{
    "struct Record",
    JsonKey{RecordKey::unix_seconds, "unix_seconds", &Record::unix_seconds, JsonNeed::required},
    JsonKey{RecordKey::run, "run", &Record::run, JsonNeed::required},
    JsonKey{RecordKey::book, "book", &Record::book, JsonNeed::required},
    JsonKey{RecordKey::rule, "rule", &Record::rule, JsonNeed::required},
    JsonKey{RecordKey::step, "step", &Record::step, JsonNeed::required},
    JsonKey{RecordKey::action, "action", &Record::action, JsonNeed::required},
    JsonKey{RecordKey::trigger, "trigger", &Record::trigger, JsonNeed::required},
    JsonKey{RecordKey::outcome, "outcome", &Record::outcome, JsonNeed::required},
    JsonKey{RecordKey::dispatch_us, "dispatch_us", &Record::dispatch_us, JsonNeed::optional},
    JsonKey{RecordKey::elapsed_us, "elapsed_us", &Record::elapsed_us, JsonNeed::required}};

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

}  // namespace

JsonResult<Outcome> read_outcome_json(JsonReader& reader) {
  return read_json_unit_variant<Outcome>(reader, OUTCOME_NAMES);
}

JsonResult<TriggerKind> read_trigger_kind_json(JsonReader& reader) {
  return read_json_unit_variant<TriggerKind>(reader, TRIGGER_KIND_NAMES);
}

JsonResult<Record> read_record_json(std::string_view text) {
  JournalLineReader reader(text);
  Record record;
  // A record that was only partly filled before an error never leaves this function.
  if (auto read = reader.read(record); !read) return std::unexpected(std::move(read.error()));
  return record;
}

}  // namespace pm
