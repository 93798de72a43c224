/*
 * Builds the paths of programs as text, without checking that the files exist. The build tree's
 * root comes from the environment or from the running test's own path, and the tree's programs are
 * appended to it; the browser's path starts from a system variable instead.
 */
#include "windows/win32.h"

#include "windows/support/test_programs.h"

#include <cstdlib>
#include <string>

#include "base/wide.h"
#include "windows/worker/spawner_win32.h"

namespace pm::win::test {

std::wstring build_tree() {
  if (const char* binary = std::getenv("PELLMORAN_BINARY"); binary != nullptr && *binary) {
    std::string path = binary;
    // The drive goes on before the slashes are turned: /home/b becomes Z:\home\b.
    if (path.front() == '/') path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
    return to_wide(path);
  }
  auto own = own_executable_path();
  if (!own) return {};
  // The last match counts: C:\tests\b\tests\windows\t.exe gives C:\tests\b.
  return own->substr(0, own->rfind(L"\\tests\\"));
}

std::wstring pellmoran_program() { return build_tree() + L"\\src\\windows\\pellmoran.exe"; }

std::wstring controls_worker_program() {
  return build_tree() + L"\\tests\\windows\\controls_worker.exe";
}

std::wstring installed_browser_program() {
  std::wstring folder(MAX_PATH, L'\0');
  const DWORD n = GetEnvironmentVariableW(L"ProgramFiles(x86)", folder.data(),
                                          static_cast<DWORD>(folder.size()));
  // On success n leaves out the terminator and is below the buffer size; a value too long reports
  // the size it needs, and then the folder is left empty.
  folder.resize(n < folder.size() ? n : 0);
  return folder + L"\\Microsoft\\Edge\\Application\\msedge.exe";
}

}  // namespace pm::win::test
