/*
 * Moves bytes over streams that may transfer fewer than asked. read_exact and write_all repeat the
 * single-step calls until the span is done, and the memory and stdio streams implement those
 * steps. A step of 0 bytes means the end for a reader and no progress for a writer; both loops
 * turn it into an error.
 */
#include "worker/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pm {

namespace {

[[nodiscard]] StreamError os_error(int code) {
  return StreamError{StreamErrorKind::Io, std::strerror(code)};
}

}  // namespace

// An empty buffer succeeds without touching the stream. After a failure, bytes already read are
// gone from the stream and their number is not reported, so the call cannot be resumed.
StreamResult<void> read_exact(InputStream& in, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const auto n = in.read_some(buffer.subspan(filled));
    if (!n) return std::unexpected(n.error());
    if (*n == 0)
      return std::unexpected(StreamError{StreamErrorKind::EndOfStream, "unexpected end of stream"});
    filled += *n;
  }
  return {};
}

StreamResult<void> write_all(OutputStream& out, std::span<const char> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto n = out.write_some(bytes.subspan(written));
    if (!n) return std::unexpected(n.error());
    // Without this test a stream that accepts nothing would keep the loop running forever.
    if (*n == 0)
      return std::unexpected(
          StreamError{StreamErrorKind::WriteZero, "failed to write whole buffer"});
    written += *n;
  }
  return {};
}

StreamResult<std::size_t> MemoryInput::read_some(std::span<char> buffer) {
  // A small chunk_ forces short reads: 10 bytes with a chunk_ of 4 arrive as 4, 4 and 2, then 0
  // for the end.
  const std::size_t n = std::min({buffer.size(), chunk_, remaining()});
  std::copy_n(bytes_.data() + pos_, n, buffer.data());
  pos_ += n;
  return n;
}

StreamResult<std::size_t> MemoryOutput::write_some(std::span<const char> bytes) {
  // The comparison keeps the unsigned subtraction from wrapping. A full buffer takes 0 bytes,
  // which write_all reports as WriteZero.
  const std::size_t room = capacity_ > bytes_.size() ? capacity_ - bytes_.size() : 0;
  const std::size_t n = std::min({bytes.size(), chunk_, room});
  bytes_.append(bytes.data(), n);
  return n;
}

StreamResult<void> MemoryOutput::flush() {
  ++flushes_;
  return {};
}

StreamResult<std::size_t> FileInput::read_some(std::span<char> buffer) {
  // fread returns 0 for an empty request without marking the end of the file, which would look
  // like an error below.
  if (buffer.empty()) return 0;
  for (;;) {
    // Cleared first so that a stale code is not reported; if fread fails without setting one, EIO
    // stands in.
    errno = 0;
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    if (n > 0) return n;
    if (std::feof(file_)) return 0;
    const int code = errno;
    if (code == EINTR) {
      // An interrupted call leaves the error indicator set, so it is cleared before the retry.
      std::clearerr(file_);
      continue;
    }
    return std::unexpected(os_error(code == 0 ? EIO : code));
  }
}

StreamResult<std::size_t> FileOutput::write_some(std::span<const char> bytes) {
  for (;;) {
    errno = 0;
    const std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), file_);
    if (n > 0 || bytes.empty()) return n;
    const int code = errno;
    if (code == EINTR) {
      std::clearerr(file_);
      continue;
    }
    return std::unexpected(os_error(code == 0 ? EIO : code));
  }
}

StreamResult<void> FileOutput::flush() {
  for (;;) {
    errno = 0;
    // Written bytes may wait in the stdio buffer until this succeeds, so the other end may not see
    // them earlier.
    if (std::fflush(file_) == 0) return {};
    const int code = errno;
    if (code == EINTR) {
      std::clearerr(file_);
      continue;
    }
    return std::unexpected(os_error(code == 0 ? EIO : code));
  }
}

}  // namespace pm
