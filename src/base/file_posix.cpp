// The file module over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/file.h"

namespace pm {

namespace {

constexpr std::string_view NUL_IN_PATH = "file name contained an unexpected NUL byte";

// glibc gives the GNU strerror_r unless asked otherwise; either form is accepted.
[[maybe_unused]] std::string strerror_text(int result, const char* buffer) {
  return result == 0 ? std::string(buffer) : std::string();
}
// The GNU form may return a pointer to static text and leave the buffer untouched, so the returned
// pointer is what counts.
[[maybe_unused]] std::string strerror_text(const char* result, const char*) {
  return result != nullptr ? std::string(result) : std::string();
}

// A NUL would silently cut the path short and name another file.
IoResult<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(IoError{IoErrorKind::InvalidInput, 0, NUL_IN_PATH});
  }
  return std::string(path);
}

IoResult<std::intptr_t> open_path(std::string_view path, int flags) {
  auto c = c_path(path);
  if (!c) return std::unexpected(c.error());
  for (;;) {
    // O_CLOEXEC takes effect together with the open, so a program started from another thread at
    // that moment does not inherit the descriptor. The mode matters only when the file is created,
    // and the process umask narrows it.
    const int fd = ::open(c->c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) return std::unexpected(IoError::from_os(errno));
  }
}

}  // namespace

std::string system_message(int code) {
  char buffer[256] = {};
  // The return type of strerror_r picks the overload: int for the POSIX form, a pointer for the
  // GNU one. A failed POSIX call yields empty text, which leads to the fallback below.
  std::string text = strerror_text(strerror_r(code, buffer, sizeof buffer), buffer);
  if (text.empty()) text = "Unknown error " + std::to_string(code);
  return text;
}

// A path through a file that is not a folder is as missing as on Windows (errors 2 and 3).
bool IoError::is_not_found() const noexcept {
  return kind == IoErrorKind::Os && (os_code == ENOENT || os_code == ENOTDIR);
}

bool IoError::is_already_exists() const noexcept {
  return kind == IoErrorKind::Os && os_code == EEXIST;
}

IoResult<File> File::open_read(std::string_view path) {
  auto fd = open_path(path, O_RDONLY);
  if (!fd) return std::unexpected(fd.error());
  return File(*fd);
}

IoResult<File> File::create(std::string_view path) {
  // O_TRUNC empties an existing file at the open itself, before any write has succeeded.
  auto fd = open_path(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return std::unexpected(fd.error());
  return File(*fd);
}

IoResult<File> File::create_fresh(std::string_view path) {
  auto c = c_path(path);
  if (!c) return std::unexpected(c.error());
  // unlink removes a symbolic link itself; O_EXCL then refuses any name taken meanwhile, a
  // dangling link included, so the open never follows one.
  if (::unlink(c->c_str()) != 0) {
    const IoError refused = IoError::from_os(errno);
    if (!refused.is_not_found()) return std::unexpected(refused);
  }
  auto fd = open_path(path, O_WRONLY | O_CREAT | O_EXCL);
  if (!fd) return std::unexpected(fd.error());
  return File(*fd);
}

IoResult<File> File::open_append(std::string_view path) {
  // O_APPEND moves each write to the current end as part of the write. Read access is there
  // because last_byte reads through the same descriptor.
  auto fd = open_path(path, O_RDWR | O_CREAT | O_APPEND);
  if (!fd) return std::unexpected(fd.error());
  return File(*fd);
}

void File::close() noexcept {
  if (handle_ != INVALID) {
    // The descriptor is gone even when close reports an error; retrying could close another.
    ::close(static_cast<int>(handle_));
    // Makes a second close harmless, including the one from the destructor.
    handle_ = INVALID;
  }
}

IoResult<std::optional<char>> File::last_byte() noexcept {
  const int fd = static_cast<int>(handle_);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return std::unexpected(IoError::from_os(errno));
  // Keeps the offset below from becoming -1 for an empty file.
  if (st.st_size <= 0) return std::nullopt;
  char byte = 0;
  for (;;) {
    // pread takes its own offset and leaves the file position alone; for a file of 5 bytes it
    // reads at offset 4.
    const ssize_t n = ::pread(fd, &byte, 1, st.st_size - 1);
    if (n == 1) return byte;
    if (n == 0) return std::nullopt;  // cut short by another program meanwhile
    if (errno != EINTR) return std::unexpected(IoError::from_os(errno));
  }
}

IoResult<std::size_t> File::read(std::span<char> buffer) noexcept {
  // The result comes back as a signed ssize_t, so a larger request could not be reported; the
  // caller sees a short read instead.
  const std::size_t want =
      std::min<std::size_t>(buffer.size(), std::numeric_limits<ssize_t>::max());
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), want);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(IoError::from_os(errno));
  }
}

IoResult<void> File::write_all(std::string_view bytes) noexcept {
  // Empty input succeeds without a system call.
  while (!bytes.empty()) {
    const std::size_t want =
        std::min<std::size_t>(bytes.size(), std::numeric_limits<ssize_t>::max());
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), want);
    if (n < 0) {
      // write reports EINTR only when nothing was transferred, so repeating the same bytes
      // duplicates none.
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_os(errno));
    }
    if (n == 0) {
      return std::unexpected(IoError{IoErrorKind::WriteZero, 0, "failed to write whole buffer"});
    }
    // The system may accept only part: if 60 of 100 bytes were taken, the next round offers the
    // remaining 40. After an error, the bytes already accepted stay in the file.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

IoResult<void> File::flush() noexcept {
  for (;;) {
    if (::fsync(static_cast<int>(handle_)) == 0) return {};
    if (errno != EINTR) return std::unexpected(IoError::from_os(errno));
  }
}

IoResult<void> rename_replace(std::string_view from, std::string_view to) {
  auto f = c_path(from);
  if (!f) return std::unexpected(f.error());
  auto t = c_path(to);
  if (!t) return std::unexpected(t.error());
  // rename swaps the name in one step, so others opening it find either the old file or the new
  // one. It fails when the two paths are on different file systems.
  if (std::rename(f->c_str(), t->c_str()) != 0) return std::unexpected(IoError::from_os(errno));
  return {};
}

IoResult<void> rename_no_replace(std::string_view from, std::string_view to) {
  auto f = c_path(from);
  if (!f) return std::unexpected(f.error());
  auto t = c_path(to);
  if (!t) return std::unexpected(t.error());
  if (::renameat2(AT_FDCWD, f->c_str(), AT_FDCWD, t->c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(IoError::from_os(errno));
  // A file system without the exclusive rename: a new hard link is just as exclusive. Once it
  // holds the file the move has happened; an old name left behind is only clutter.
  if (::link(f->c_str(), t->c_str()) != 0) return std::unexpected(IoError::from_os(errno));
  (void)::unlink(f->c_str());
  return {};
}

IoResult<void> remove_file(std::string_view path) {
  auto c = c_path(path);
  if (!c) return std::unexpected(c.error());
  // Removes the name only; descriptors already open on the file stay usable.
  if (::unlink(c->c_str()) != 0) return std::unexpected(IoError::from_os(errno));
  return {};
}

IoResult<FileStat> file_stat(std::string_view path) {
  auto c = c_path(path);
  if (!c) return std::unexpected(c.error());
  struct stat st{};
  // stat follows symbolic links, so size, time and the directory flag describe the target.
  if (::stat(c->c_str(), &st) != 0) return std::unexpected(IoError::from_os(errno));
  FileStat out;
  out.size = static_cast<std::uint64_t>(st.st_size);
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  out.modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u +
                 static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  out.is_directory = S_ISDIR(st.st_mode);
  return out;
}

}  // namespace pm
