#pragma once
// The journal line's keys, once for its writer and both its readers: their names, their order
// (the order a line is written in and the array form's), and which may be left out.
#include <cstdint>

#include "audit/record.h"
#include "json/key_leads.h"
#include "json/record_shape.h"

namespace pm {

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
inline constexpr JsonShape RECORD_SHAPE{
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

// What a written line holds ahead of each value.
inline constexpr auto RECORD_LEADS = JSON_MEMBER_LEADS<RECORD_SHAPE>;

}  // namespace pm
