/*
 * Turns journal records into one-line JSON and turns outcome and trigger names back into their
 * enum values. The writer appends to the caller's string without clearing it, so several records
 * can be gathered in one buffer. Names are looked up in the same tables the writer takes them
 * from, which keeps both directions in step.
 */
#include "audit/record.h"

#include "json/variant.h"
#include "json/writer.h"
#include "policy/action_json.h"

namespace pm {
namespace {

// No name needs escaping.
void append_name(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += '"';
}

}  // namespace

std::expected<Outcome, std::string> outcome_from_name(std::string_view name) {
  return json_variant_from_name<Outcome>(name, OUTCOME_NAMES);
}

std::expected<TriggerKind, std::string> trigger_kind_from_name(std::string_view name) {
  return json_variant_from_name<TriggerKind>(name, TRIGGER_KIND_NAMES);
}

void write_record_json(const Record& record, std::string& out) {
  out += "{\"unix_seconds\":";
  append_json_u64(out, record.unix_seconds);
  out += ",\"run\":";
  append_json_u64(out, record.run);
  out += ",\"book\":";
  append_json_u64(out, record.book);
  out += ",\"rule\":";
  append_json_string(out, record.rule);
  out += ",\"step\":";
  append_json_u64(out, record.step);
  out += ",\"action\":";
  write_action_json(record.action, out);
  out += ",\"trigger\":";
  append_name(out, trigger_kind_name(record.trigger));
  out += ",\"outcome\":";
  append_name(out, outcome_name(record.outcome));
  out += ",\"dispatch_us\":";
  // A missing time is written as null, which stays distinct from a measured 0.
  if (record.dispatch_us) {
    append_json_u64(out, *record.dispatch_us);
  } else {
    out += "null";
  }
  out += ",\"elapsed_us\":";
  append_json_u64(out, record.elapsed_us);
  out += '}';
}

}  // namespace pm
