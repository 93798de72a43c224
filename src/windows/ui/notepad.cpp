#include "windows/win32.h"

#include "windows/ui/notepad.h"

#include <string>

#include "base/wide.h"
#include "shell/options/quoted_argument.h"
#include "windows/unique_handle.h"

namespace pm::win {
namespace {

// The system folder, e.g. C:\Windows\System32; empty when it cannot be read.
[[nodiscard]] std::wstring system_folder() {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const UINT n = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (n == 0) return {};
    if (n < folder.size()) {
      folder.resize(n);
      return folder;
    }
    // Too small: n is the size needed, its NUL included.
    folder.resize(n);
  }
}

}  // namespace

bool open_in_notepad(std::string_view path) {
  const std::wstring folder = system_folder();
  if (folder.empty()) return false;
  const std::wstring program = folder + L"\\notepad.exe";
  // The program is named as the application, so no search decides what runs; the command line
  // repeats it as the first argument, as programs expect.
  std::wstring command =
      to_wide(quoted_argument(string_from_wide(program)) + " " + quoted_argument(path));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return false;
  }
  // Notepad is not waited for and its end is never observed.
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  return true;
}

}  // namespace pm::win
