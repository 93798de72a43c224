#include "windows/app/running_instance.h"

#include <vector>

#include "windows/unique_handle.h"

namespace pm::win {
namespace {

// The longest path the system gives for an image, in UTF-16 units with its terminator.
inline constexpr DWORD IMAGE_PATH_UNITS = 32768;

[[nodiscard]] bool same_path(std::wstring_view a, std::wstring_view b) noexcept {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

[[nodiscard]] bool runs_image_in_this_session(DWORD pid, std::wstring_view image) {
  DWORD ours = 0;
  DWORD theirs = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &ours) || !ProcessIdToSessionId(pid, &theirs) ||
      ours != theirs) {
    return false;
  }
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.valid()) return false;
  const std::wstring path = process_image(process.get());
  return !path.empty() && same_path(path, image);
}

}  // namespace

std::wstring process_image(HANDLE process) {
  std::vector<wchar_t> units(IMAGE_PATH_UNITS);
  DWORD size = IMAGE_PATH_UNITS;
  if (!QueryFullProcessImageNameW(process, 0, units.data(), &size)) return {};
  return std::wstring(units.data(), size);
}

HWND find_own_window(const wchar_t* window_class, std::wstring_view image) {
  if (image.empty()) return nullptr;
  for (HWND w = FindWindowExW(nullptr, nullptr, window_class, nullptr); w != nullptr;
       w = FindWindowExW(nullptr, w, window_class, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != 0 && runs_image_in_this_session(pid, image)) return w;
  }
  return nullptr;
}

}  // namespace pm::win
