// The parts of the file module that are the same on every system.
#include "base/file.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/utf8.h"

namespace pm {

namespace {

constexpr std::string_view kind_description(IoErrorKind kind) noexcept {
  switch (kind) {
    case IoErrorKind::Os:
      return "os error";
    case IoErrorKind::InvalidData:
      return "invalid data";
    case IoErrorKind::InvalidInput:
      return "invalid input parameter";
    case IoErrorKind::WriteZero:
      return "write zero";
  }
  // Reached only when `kind` holds a value outside the enumerators, so the function still yields a
  // text.
  return "other error";
}

constexpr std::string_view INVALID_UTF8 = "stream did not contain valid UTF-8";
constexpr std::size_t FIRST_READ = 8192;

}  // namespace

std::string IoError::display() const {
  if (kind == IoErrorKind::Os) {
    return system_message(os_code) + " (os error " + std::to_string(os_code) + ")";
  }
  return std::string(message.empty() ? kind_description(kind) : message);
}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the file and leave the object holding INVALID.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    // Ownership moves with the handle: the source's destructor then finds INVALID and does not
    // close the same file a second time.
    other.handle_ = INVALID;
  }
  return *this;
}

IoResult<std::string> read_text_capped(std::string_view path, std::size_t cap) {
  auto file = File::open_read(path);
  if (!file) return std::unexpected(file.error());
  // One byte past the cap is enough to tell that the file is too long.
  const std::size_t limit = cap == std::numeric_limits<std::size_t>::max() ? cap : cap + 1;
  std::string bytes;
  std::optional<IoError> failure;
  while (bytes.size() < limit) {
    // The buffer doubles as the reading proceeds, so a short file costs a short buffer.
    const std::size_t have = bytes.size();
    // With a cap of 20000 the limit is 20001, and full reads ask for 8192, 8192 and then the
    // remaining 3617 bytes. The loop condition keeps `want` above zero, so a result of 0 can only
    // mean the end of the file.
    const std::size_t want = std::min(limit - have, std::max(FIRST_READ, have));
    bytes.resize(have + want);
    auto got = file->read(std::span(bytes.data() + have, want));
    if (!got) {
      bytes.resize(have);
      failure = got.error();
      break;
    }
    // A read may return less than asked; cutting back to the bytes received keeps the zero filler
    // out of the text, and the loop goes on.
    bytes.resize(have + *got);
    if (*got == 0) break;
  }
  file->close();
  if (!is_valid_utf8(bytes)) {
    // A read error takes precedence over the UTF-8 complaint, since the bytes may merely stop in
    // mid-character.
    if (failure) return std::unexpected(*failure);
    return std::unexpected(IoError{IoErrorKind::InvalidData, 0, INVALID_UTF8});
  }
  if (failure) return std::unexpected(*failure);
  if (bytes.size() > cap) return std::unexpected(IoError{IoErrorKind::InvalidData, 0, {}});
  return bytes;
}

IoResult<void> write_file(std::string_view path, std::string_view bytes) {
  auto file = File::create(path);
  if (!file) return std::unexpected(file.error());
  // The old content is already gone here, so a failed write leaves the file empty or partly
  // written.
  return file->write_all(bytes);
}

IoResult<void> write_file_flushed(std::string_view path, std::string_view bytes) {
  auto file = File::create_fresh(path);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write_all(bytes); !written) return written;
  return file->flush();
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
#ifdef _WIN32
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
#else
  if (!path.empty() && path.back() != '/') path += '/';
#endif
  // `name` is appended unexamined: "/a" and "/b" give "/a//b", and an empty name leaves "/a/".
  path.append(name);
  return path;
}

bool is_absolute_path(std::string_view path) noexcept {
#ifdef _WIN32
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // "C:notes" and "\notes" both yield false, as they depend on the current folder or drive.
  if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && slash(path[2])) return true;
  return path.size() >= 2 && slash(path[0]) && slash(path[1]);
#else
  return path.starts_with('/');
#endif
}

}  // namespace pm
