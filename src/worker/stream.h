#pragma once
// Byte streams that frames travel over: a pipe, a standard stream or a buffer in memory. A
// stream moves some bytes per call; read_exact and write_all make whole transfers of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace pm {

enum class StreamErrorKind : std::uint8_t {
  Io,           // the system refused the transfer
  EndOfStream,  // the other side stopped before the bytes asked for arrived
  WriteZero,    // a write accepted no byte
  InvalidData,  // the bytes are not a frame (a bad length or a body of the wrong shape)
};

struct StreamError {
  StreamErrorKind kind = StreamErrorKind::Io;
  std::string message;
};

template <class T>
using StreamResult = std::expected<T, StreamError>;

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Up to buffer.size() bytes; 0 only at the end of the stream.
  [[nodiscard]] virtual StreamResult<std::size_t> read_some(std::span<char> buffer) = 0;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Up to bytes.size() bytes accepted; 0 means the stream took nothing.
  [[nodiscard]] virtual StreamResult<std::size_t> write_some(std::span<const char> bytes) = 0;
  [[nodiscard]] virtual StreamResult<void> flush() = 0;
};

// Fills the whole buffer; the end of the stream before it is full is an error.
[[nodiscard]] StreamResult<void> read_exact(InputStream& in, std::span<char> buffer);
// Writes every byte, continuing after partial writes; a write that takes nothing is an error.
[[nodiscard]] StreamResult<void> write_all(OutputStream& out, std::span<const char> bytes);

// Reads from a buffer, at most `chunk` bytes per call, so that short reads can be exercised.
class MemoryInput final : public InputStream {
 public:
  explicit MemoryInput(std::string bytes,
                       std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : bytes_(std::move(bytes)), chunk_(chunk == 0 ? 1 : chunk) {}
  [[nodiscard]] StreamResult<std::size_t> read_some(std::span<char> buffer) override;
  // Bytes not read yet.
  [[nodiscard]] std::size_t remaining() const noexcept { return bytes_.size() - pos_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
};

// Appends to a buffer, at most `chunk` bytes per call, refusing everything after `capacity`.
class MemoryOutput final : public OutputStream {
 public:
  explicit MemoryOutput(std::size_t chunk = std::numeric_limits<std::size_t>::max(),
                        std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : chunk_(chunk == 0 ? 1 : chunk), capacity_(capacity) {}
  [[nodiscard]] StreamResult<std::size_t> write_some(std::span<const char> bytes) override;
  [[nodiscard]] StreamResult<void> flush() override;
  [[nodiscard]] const std::string& bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::size_t flushes() const noexcept { return flushes_; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t capacity_;
  std::size_t flushes_ = 0;
};

// A C stream such as stdin, which the caller owns and has put into binary mode.
class FileInput final : public InputStream {
 public:
  explicit FileInput(std::FILE* file) noexcept : file_(file) {}
  [[nodiscard]] StreamResult<std::size_t> read_some(std::span<char> buffer) override;

 private:
  std::FILE* file_;
};

// A buffered C stream such as stdout; flush hands the buffered bytes to the system.
class FileOutput final : public OutputStream {
 public:
  explicit FileOutput(std::FILE* file) noexcept : file_(file) {}
  [[nodiscard]] StreamResult<std::size_t> write_some(std::span<const char> bytes) override;
  [[nodiscard]] StreamResult<void> flush() override;

 private:
  std::FILE* file_;
};

}  // namespace pm
