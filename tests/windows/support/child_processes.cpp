/*
 * Walks a system snapshot of processes and keeps the names of those whose parent is this process;
 * a failed snapshot gives an empty list too.
 */
#include "windows/win32.h"

#include "windows/support/child_processes.h"

#include "windows/unique_handle.h"

namespace pm::win::test {

std::vector<std::wstring> running_children() {
  std::vector<std::wstring> children;
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return children;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == self && entry.th32ProcessID != self)
      children.emplace_back(entry.szExeFile);
  }
  return children;
}

}  // namespace pm::win::test
