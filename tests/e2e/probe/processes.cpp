// The processes of one program image: who started each, and what memory it holds.
#include "windows/win32.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "probe/commands.h"

namespace pm::e2e {

// Collects one line for each matching process first, so that count can be written ahead of the
// proc.K lines.
int processes(const Call& call) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof entry;
  std::vector<std::string> found;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    // Compares the whole file name without regard to case; szExeFile holds no directory, so an
    // argument with a path matches nothing.
    if (_wcsicmp(entry.szExeFile, call.args[0]) != 0) continue;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                 entry.th32ProcessID);
    // A process that cannot be opened is still listed, with zeros for memory, as in "412,300,0,0",
    // so count stays the number of matches.
    if (process != nullptr) {
      GetProcessMemoryInfo(process, &memory, sizeof memory);
      CloseHandle(process);
    }
    found.push_back(std::to_string(entry.th32ProcessID) + "," +
                    std::to_string(entry.th32ParentProcessID) + "," +
                    std::to_string(memory.WorkingSetSize) + "," +
                    std::to_string(memory.PeakWorkingSetSize));
  }
  CloseHandle(snapshot);
  Answer answer;
  answer.add("count", static_cast<long long>(found.size()));
  for (std::size_t k = 0; k < found.size(); ++k) answer.add("proc." + std::to_string(k), found[k]);
  return answer.write(call);
}

}  // namespace pm::e2e
