#include "worker/frame.h"

#include <array>
#include <cstdint>
#include <string>

#include "worker/protocol_json.h"

namespace pm {

namespace {

// The length and the body go out in one write: two writes would cost the reader a second wake-up
// for every frame.
template <class Body>
StreamResult<void> write_frame_bytes(OutputStream& out, const Frame<Body>& frame) {
  constexpr std::size_t LENGTH_BYTES = 4;
  std::string bytes(LENGTH_BYTES, '\0');
  bytes.reserve(128);
  write_frame_json(frame, bytes);
  const std::size_t body = bytes.size() - LENGTH_BYTES;
  if (body > MAX_FRAME_BYTES)
    return std::unexpected(StreamError{StreamErrorKind::InvalidData, "frame body too long"});
  const auto n = static_cast<std::uint32_t>(body);
  for (std::size_t i = 0; i < LENGTH_BYTES; ++i)
    bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  if (auto ok = write_all(out, bytes); !ok) return ok;
  return out.flush();
}

template <class Body>
JsonResult<Frame<Body>> read_body_json(std::string_view text);

template <>
JsonResult<Frame<Request>> read_body_json<Request>(std::string_view text) {
  return read_request_json(text);
}

template <>
JsonResult<Frame<Reply>> read_body_json<Reply>(std::string_view text) {
  return read_reply_json(text);
}

}  // namespace

StreamResult<void> write_frame(OutputStream& out, const RequestFrame& frame) {
  return write_frame_bytes(out, frame);
}

StreamResult<void> write_frame(OutputStream& out, const ReplyFrame& frame) {
  return write_frame_bytes(out, frame);
}

template <class Body>
StreamResult<Frame<Body>> read_frame(InputStream& in) {
  std::array<char, 4> length_bytes{};
  if (auto ok = read_exact(in, length_bytes); !ok) return std::unexpected(ok.error());
  std::uint32_t length = 0;
  // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // higher bits. 2C 01 00 00 gives 0x2C | 0x01 << 8 = 300.
  for (std::size_t i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(length_bytes[i])) << (8 * i);
  if (length == 0 || length > MAX_FRAME_BYTES)
    return std::unexpected(StreamError{StreamErrorKind::InvalidData, "bad frame length"});
  std::string body(length, '\0');
  if (auto ok = read_exact(in, body); !ok) return std::unexpected(ok.error());
  auto frame = read_body_json<Body>(body);
  if (!frame)
    return std::unexpected(StreamError{StreamErrorKind::InvalidData, frame.error().text()});
  return std::move(*frame);
}

// The template is defined here and declared extern in the header, so other files link against
// these two instantiations.
template StreamResult<Frame<Request>> read_frame<Request>(InputStream& in);
template StreamResult<Frame<Reply>> read_frame<Reply>(InputStream& in);

}  // namespace pm
