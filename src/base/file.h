#pragma once
// Files, with one POSIX and one Win32 body. Paths are UTF-8. On Windows every file is opened
// shared for reading, writing and deletion, so that the journal and the rulebook stay readable
// and replaceable while another program (an editor, the checker) holds them open.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pm {

enum class IoErrorKind : std::uint8_t {
  Os,            // the system refused; `os_code` says why
  InvalidData,   // the bytes are not what the reader accepts
  InvalidInput,  // the request itself cannot be made (a path with a NUL in it)
  WriteZero,     // the system accepted no byte of a write
};

struct IoError {
  IoErrorKind kind = IoErrorKind::Os;
  // errno on POSIX, the Windows error code on Windows; meaningful for `Os` only.
  int os_code = 0;
  // Text of our own, with static storage; empty for `Os`, and for the other kinds it replaces
  // the kind's description.
  std::string_view message;

  // What the user is shown: for `Os` the system's message for the code, then " (os error N)";
  // otherwise `message`, or the kind's description ("invalid data") when there is none.
  [[nodiscard]] std::string display() const;

  // The file, its folder, its drive or its network share does not exist.
  [[nodiscard]] bool is_not_found() const noexcept;
  // Something already has the name that was to be created or moved to.
  [[nodiscard]] bool is_already_exists() const noexcept;

  [[nodiscard]] static IoError from_os(int code) noexcept { return {IoErrorKind::Os, code, {}}; }
};

// The system's own text for an error code (strerror, or FormatMessageW on Windows) without its
// trailing line break.
[[nodiscard]] std::string system_message(int os_code);

template <typename T>
using IoResult = std::expected<T, IoError>;

// An open file, closed when dropped. Functions that take a path may throw only std::bad_alloc.
class File {
 public:
  // Reading an existing file.
  [[nodiscard]] static IoResult<File> open_read(std::string_view path);
  // Writing a new, empty file: created when missing, truncated when present.
  [[nodiscard]] static IoResult<File> create(std::string_view path);
  // Writing a file made new at `path`: whatever has that name is removed first (a link itself,
  // never what it points to), then the file is created only if the name is free, so no byte
  // written can reach a file that a link planted there names. Fails when the name cannot be
  // freed or is taken again meanwhile.
  [[nodiscard]] static IoResult<File> create_fresh(std::string_view path);
  // Appending at the end, created when missing; every write lands at the end as the system
  // sees it then, also with other appenders. The handle may also read the last byte.
  [[nodiscard]] static IoResult<File> open_append(std::string_view path);

  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  // Up to `buffer.size()` bytes from the current position; 0 at the end of the file. A read
  // interrupted by a signal is retried.
  [[nodiscard]] IoResult<std::size_t> read(std::span<char> buffer) noexcept;
  // Every byte, in as many writes as the system needs; a write that accepts nothing fails with
  // "failed to write whole buffer".
  [[nodiscard]] IoResult<void> write_all(std::string_view bytes) noexcept;
  // The file's last byte, none when it is empty; the position used by read() does not move.
  [[nodiscard]] IoResult<std::optional<char>> last_byte() noexcept;
  // Waits until the written bytes are on the disk.
  [[nodiscard]] IoResult<void> flush() noexcept;
  void close() noexcept;

 private:
  static constexpr std::intptr_t INVALID = -1;  // both -1 as a descriptor and INVALID_HANDLE_VALUE
  explicit File(std::intptr_t handle) noexcept : handle_(handle) {}
  std::intptr_t handle_;
};

// The whole file as text, refused when it holds more than `cap` bytes or is not UTF-8. At most
// cap + 1 bytes are ever read, however long the file is. The text is returned as stored: a
// byte-order mark and carriage returns stay in it.
//   not UTF-8 (within the bytes read): InvalidData, "stream did not contain valid UTF-8"
//   more than `cap` bytes:             InvalidData, displayed as "invalid data"
// The UTF-8 check comes first, so a long file cut in the middle of a character reports UTF-8.
[[nodiscard]] IoResult<std::string> read_text_capped(std::string_view path, std::size_t cap);

// `folder` and `name` joined with the system's separator, which is not doubled when `folder`
// already ends with one (on Windows either slash counts); an empty folder gives `name`.
[[nodiscard]] std::string join_path(std::string_view folder, std::string_view name);

// Whether `path` names the same place whatever the current folder and drive are: on Windows a
// drive letter, a colon and either slash (C:\Users, C:/Users) or two leading slashes (a network
// share or a device path); elsewhere a leading "/".
[[nodiscard]] bool is_absolute_path(std::string_view path) noexcept;

// Creates or truncates `path` and writes `bytes` to it.
[[nodiscard]] IoResult<void> write_file(std::string_view path, std::string_view bytes);
// Writes `bytes` to a file made new at `path` (File::create_fresh), then waits until they are on
// the disk: renamed over another file afterwards, it cannot leave that name empty after a power
// loss. This is how a file that replaces another is written.
[[nodiscard]] IoResult<void> write_file_flushed(std::string_view path, std::string_view bytes);

// Moves `from` to `to`, replacing `to` when it exists, also while another program holds `to`
// open with sharing for deletion.
[[nodiscard]] IoResult<void> rename_replace(std::string_view from, std::string_view to);
// Moves `from` to `to` only while nothing has the name `to`, in one step of the system: when
// something has, the move fails (`is_already_exists`) and both stay as they were.
[[nodiscard]] IoResult<void> rename_no_replace(std::string_view from, std::string_view to);

[[nodiscard]] IoResult<void> remove_file(std::string_view path);

struct FileStat {
  std::uint64_t size = 0;
  // Last write in the system's own unit (100 ns ticks since 1601 on Windows, nanoseconds since
  // 1970 on POSIX): only ever compared with another stamp of the same file.
  std::uint64_t modified = 0;
  bool is_directory = false;
};

// Metadata without opening the file. A missing file is an error whose `is_not_found` holds, so
// that "does not exist" and "cannot be examined" stay apart.
[[nodiscard]] IoResult<FileStat> file_stat(std::string_view path);

}  // namespace pm
