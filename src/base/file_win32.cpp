// The file module over Win32 handles. Every open shares reading, writing and deletion.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/file.h"
#include "base/unique_resource.h"
#include "base/wide.h"

namespace pm {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::string_view NUL_IN_PATH = "file name contained an unexpected NUL byte";
// ReadFile and WriteFile count in DWORDs; a chunk well below that keeps every call in range.
constexpr std::size_t MAX_CHUNK = 1u << 30;
// FileRenameInfoEx (Windows 10 1607), which the headers declare only for a newer target version.
constexpr auto RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

IoError last_error() noexcept { return IoError::from_os(static_cast<int>(GetLastError())); }

HANDLE native(std::intptr_t handle) noexcept { return reinterpret_cast<HANDLE>(handle); }

// A NUL would end the UTF-16 text early and name another file.
IoResult<std::wstring> wide_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(IoError{IoErrorKind::InvalidInput, 0, NUL_IN_PATH});
  }
  return to_wide(path);
}

IoResult<std::intptr_t> open_path(std::string_view path, DWORD access, DWORD disposition) {
  auto wide = wide_path(path);
  if (!wide) return std::unexpected(wide.error());
  HANDLE h = CreateFileW(wide->c_str(), access, SHARE_ALL, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
  return reinterpret_cast<std::intptr_t>(h);
}

// A handle of this file's own calls, closed when dropped, however the call returns. (The
// Windows edge names the kernel handle's owner; base cannot reach it.)
struct FileHandleTraits {
  using Value = HANDLE;
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { CloseHandle(h); }
};
using ScopedHandle = UniqueResource<FileHandleTraits>;

// Renaming through the handle with POSIX semantics replaces a target that others hold open
// (with sharing for deletion); MoveFileExW refuses such a target with "access denied".
bool rename_by_handle(const std::wstring& from, const std::wstring& to) {
  const ScopedHandle h(
      CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, SHARE_ALL, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return false;
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, to.c_str(), name_bytes + sizeof(wchar_t));
  return SetFileInformationByHandle(h.get(), RENAME_INFO_EX, info,
                                    static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

std::string system_message(int code) {
  wchar_t buffer[2048];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(code), 0, buffer,
                                 static_cast<DWORD>(std::size(buffer)), nullptr);
  if (n == 0) return "Unknown error " + std::to_string(code);
  std::wstring_view text(buffer, n);
  // System messages end in a line break, which must not reach a status line or a message box.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'\t')) {
    text.remove_suffix(1);
  }
  return string_from_wide(text);
}

bool IoError::is_not_found() const noexcept {
  if (kind != IoErrorKind::Os) return false;
  switch (static_cast<DWORD>(os_code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return true;
    default:
      return false;
  }
}

bool IoError::is_already_exists() const noexcept {
  if (kind != IoErrorKind::Os) return false;
  const auto code = static_cast<DWORD>(os_code);
  return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
}

IoResult<File> File::open_read(std::string_view path) {
  auto h = open_path(path, GENERIC_READ, OPEN_EXISTING);
  if (!h) return std::unexpected(h.error());
  return File(*h);
}

IoResult<File> File::create(std::string_view path) {
  auto h = open_path(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!h) return std::unexpected(h.error());
  return File(*h);
}

IoResult<File> File::create_fresh(std::string_view path) {
  auto wide = wide_path(path);
  if (!wide) return std::unexpected(wide.error());
  // DeleteFileW removes a symbolic link itself; CREATE_NEW then refuses any name taken
  // meanwhile, so the open never follows one.
  if (!DeleteFileW(wide->c_str())) {
    const IoError refused = last_error();
    if (!refused.is_not_found()) return std::unexpected(refused);
  }
  auto h = open_path(path, GENERIC_WRITE, CREATE_NEW);
  if (!h) return std::unexpected(h.error());
  return File(*h);
}

IoResult<File> File::open_append(std::string_view path) {
  // Append-only access: without FILE_WRITE_DATA the system puts every write at the end.
  auto h = open_path(path, (FILE_GENERIC_WRITE & ~FILE_WRITE_DATA) | FILE_READ_DATA, OPEN_ALWAYS);
  if (!h) return std::unexpected(h.error());
  return File(*h);
}

void File::close() noexcept {
  if (handle_ != INVALID) {
    CloseHandle(native(handle_));
    handle_ = INVALID;
  }
}

IoResult<std::optional<char>> File::last_byte() noexcept {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(native(handle_), &size)) return std::unexpected(last_error());
  if (size.QuadPart <= 0) return std::nullopt;
  // A read at an explicit offset; appends go to the end whatever the file pointer says.
  OVERLAPPED at{};
  const auto offset = static_cast<std::uint64_t>(size.QuadPart - 1);
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  char byte = 0;
  DWORD got = 0;
  if (!ReadFile(native(handle_), &byte, 1, &got, &at)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF) return std::nullopt;
    return std::unexpected(IoError::from_os(static_cast<int>(code)));
  }
  if (got == 0) return std::nullopt;
  return byte;
}

IoResult<std::size_t> File::read(std::span<char> buffer) noexcept {
  DWORD got = 0;
  const auto want = static_cast<DWORD>(std::min(buffer.size(), MAX_CHUNK));
  if (!ReadFile(native(handle_), buffer.data(), want, &got, nullptr)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
    return std::unexpected(IoError::from_os(static_cast<int>(code)));
  }
  return got;
}

IoResult<void> File::write_all(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min(bytes.size(), MAX_CHUNK));
    if (!WriteFile(native(handle_), bytes.data(), want, &put, nullptr)) {
      return std::unexpected(last_error());
    }
    if (put == 0) {
      return std::unexpected(IoError{IoErrorKind::WriteZero, 0, "failed to write whole buffer"});
    }
    bytes.remove_prefix(put);
  }
  return {};
}

IoResult<void> File::flush() noexcept {
  if (!FlushFileBuffers(native(handle_))) return std::unexpected(last_error());
  return {};
}

IoResult<void> rename_replace(std::string_view from, std::string_view to) {
  auto f = wide_path(from);
  if (!f) return std::unexpected(f.error());
  auto t = wide_path(to);
  if (!t) return std::unexpected(t.error());
  if (rename_by_handle(*f, *t)) return {};
  // Older systems and some file systems know no POSIX rename; their error is the answer then.
  if (!MoveFileExW(f->c_str(), t->c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return std::unexpected(last_error());
  }
  return {};
}

IoResult<void> rename_no_replace(std::string_view from, std::string_view to) {
  auto f = wide_path(from);
  if (!f) return std::unexpected(f.error());
  auto t = wide_path(to);
  if (!t) return std::unexpected(t.error());
  // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a name that is taken.
  if (!MoveFileExW(f->c_str(), t->c_str(), 0)) return std::unexpected(last_error());
  return {};
}

IoResult<void> remove_file(std::string_view path) {
  auto wide = wide_path(path);
  if (!wide) return std::unexpected(wide.error());
  if (!DeleteFileW(wide->c_str())) return std::unexpected(last_error());
  return {};
}

IoResult<FileStat> file_stat(std::string_view path) {
  auto wide = wide_path(path);
  if (!wide) return std::unexpected(wide.error());
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
    return std::unexpected(last_error());
  }
  FileStat out;
  out.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  out.modified = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                 data.ftLastWriteTime.dwLowDateTime;
  out.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return out;
}

}  // namespace pm
