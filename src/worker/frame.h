#pragma once
// Frames on a byte stream: a 4-byte little-endian body length, then the body as UTF-8 JSON.
#include "worker/protocol.h"
#include "worker/stream.h"

namespace pm {

// Serializes the whole frame first, so that a body over MAX_FRAME_BYTES is refused before any
// byte is written and the stream stays in step; flushes the stream after the frame.
[[nodiscard]] StreamResult<void> write_frame(OutputStream& out, const RequestFrame& frame);
[[nodiscard]] StreamResult<void> write_frame(OutputStream& out, const ReplyFrame& frame);

// One frame whose body reads as Body (Request on the worker side, Reply on the desktop side).
// A length of 0 or over MAX_FRAME_BYTES is refused before any of the body is read.
template <class Body>
[[nodiscard]] StreamResult<Frame<Body>> read_frame(InputStream& in);

extern template StreamResult<Frame<Request>> read_frame<Request>(InputStream& in);
extern template StreamResult<Frame<Reply>> read_frame<Reply>(InputStream& in);

}  // namespace pm
