#pragma once
// Reading journal lines back. Lines are written in one compact form only (`write_record_json`),
// but a line that a person edited or another version wrote is read as long as it is a record:
// any key order, blanks anywhere JSON allows them, the one-key object form of each name, or an
// array of the ten values in member order.
#include <string_view>

#include "audit/record.h"
#include "json/reader.h"

namespace pm {

// One record: the whole text, blanks around it allowed, nothing else after it. The messages are
// never shown to the user; what matters is whether the line reads.
[[nodiscard]] JsonResult<Record> read_record_json(std::string_view text);

// An outcome or a trigger where the reader stands (blanks before it are skipped): the name as a
// string ("verified"), or an object whose only key is the name and whose value is null.
[[nodiscard]] JsonResult<Outcome> read_outcome_json(JsonReader& reader);
[[nodiscard]] JsonResult<TriggerKind> read_trigger_kind_json(JsonReader& reader);

}  // namespace pm
