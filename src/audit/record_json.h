#pragma once
// Reading journal lines back. Lines are written in one compact form only (`write_record_json`),
// but a line that a person edited or another version wrote is read as long as it is a record:
// any key order, blanks anywhere JSON allows them, the one-key object form of each name, or an
// array of the ten values in member order.
#include <optional>
#include <string_view>

#include "audit/record.h"
#include "json/reader.h"

namespace pm {

// One record: the whole text, blanks around it allowed, nothing else after it. The messages are
// never shown to the user; what matters is whether the line reads.
[[nodiscard]] JsonResult<Record> read_record_json(std::string_view text);

// The two readers that read_record_json tries in turn. The first takes only a line exactly as
// write_record_json writes it (keys in its order, no blanks, a rule id of ASCII from the space up,
// without escapes) and gives none for any other text, leaving that to the general reader; every
// record it gives is the one the general reader gives for the same text.
[[nodiscard]] std::optional<Record> read_written_record_json(std::string_view text);
// The same into `out`, for a caller that keeps its record: true when the text was a written line.
// Otherwise some members may have changed.
[[nodiscard]] bool read_written_record_json(std::string_view text, Record& out);
[[nodiscard]] JsonResult<Record> read_record_json_general(std::string_view text);

// An outcome or a trigger where the reader stands (blanks before it are skipped): the name as a
// string ("verified"), or an object whose only key is the name and whose value is null.
[[nodiscard]] JsonResult<Outcome> read_outcome_json(JsonReader& reader);
[[nodiscard]] JsonResult<TriggerKind> read_trigger_kind_json(JsonReader& reader);

}  // namespace pm
