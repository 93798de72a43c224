#include "windows/win32.h"

#include "windows/app/folder_tree.h"

#include "base/file.h"
#include "base/wide.h"

namespace pm::win {

std::expected<void, std::string> create_folder_tree(std::string_view path) {
  const std::wstring wide = to_wide(path);
  DWORD last = ERROR_SUCCESS;
  // Each prefix that ends before a separator, then the whole path; a drive or share root fails
  // with its own code, which only counts when it is the last step.
  for (std::size_t i = 1; i <= wide.size(); ++i) {
    if (i < wide.size() && wide[i] != L'\\' && wide[i] != L'/') continue;
    const std::wstring prefix = wide.substr(0, i);
    if (CreateDirectoryW(prefix.c_str(), nullptr) != FALSE) {
      last = ERROR_SUCCESS;
      continue;
    }
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(prefix.c_str());
    const bool is_folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    last = is_folder ? ERROR_SUCCESS : error;
  }
  if (last != ERROR_SUCCESS) {
    return std::unexpected(IoError::from_os(static_cast<int>(last)).display());
  }
  return {};
}

}  // namespace pm::win
