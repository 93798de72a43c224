#pragma once
// The JSON text of a frame body. Written compact, keys in field order; read leniently in form
// (keys in any order, unknown keys skipped, structs also as arrays) but strictly in content.
#include <string>
#include <string_view>

#include "json/reader.h"
#include "policy/action.h"
#include "policy/observation.h"
#include "worker/protocol.h"

namespace pm {

// Appends the whole body of the frame.
void write_frame_json(const RequestFrame& frame, std::string& out);
void write_frame_json(const ReplyFrame& frame, std::string& out);

// One frame body: a single JSON value with nothing but blanks around it.
[[nodiscard]] JsonResult<RequestFrame> read_request_json(std::string_view text);
[[nodiscard]] JsonResult<ReplyFrame> read_reply_json(std::string_view text);

// Where the reader stands, blanks before the value skipped.
[[nodiscard]] JsonResult<AppKind> read_app_kind_json(JsonReader& reader);
[[nodiscard]] JsonResult<FocusKind> read_focus_kind_json(JsonReader& reader);

}  // namespace pm
