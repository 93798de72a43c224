// The desktop program started as a user's session starts it, with its profile under a
// LOCALAPPDATA of the test's own: waited for (its exit status), or timed to its first moments.
#include "audit/history.h"
#include "probe/commands.h"
#include "shell/profile.h"

namespace pm::e2e {
namespace {

// Starts `words[1]` with `words[2...]` under LOCALAPPDATA=`words[0]`; the process, or nullptr.
[[nodiscard]] HANDLE start(std::span<wchar_t* const> words) {
  // Set in the probe's own environment, which the child inherits because CreateProcessW gets no
  // environment block; it must therefore come first.
  SetEnvironmentVariableW(L"LOCALAPPDATA", words[0]);
  std::wstring command = L"\"" + std::wstring(words[1]) + L"\"";
  // Only the program's path is quoted. These words are joined bare, so one containing a space
  // reaches the program as two.
  for (std::size_t i = 2; i < words.size(); ++i) command += L" " + std::wstring(words[i]);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(words[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  // The caller owns this handle and must close it.
  return pi.hProcess;
}

[[nodiscard]] int wait_for_exit(const Call& call, std::span<wchar_t* const> words) {
  HANDLE process = start(words);
  if (process == nullptr) return Answer().add("exit", "launch-failed").write(call);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return Answer().add("exit", code).write(call);
}

[[nodiscard]] long long file_size_or_none(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int launch(const Call& call) { return wait_for_exit(call, call.args); }

int launch_env(const Call& call) {
  SetEnvironmentVariableW(call.args[0], call.args[1]);
  // Dropping NAME and VALUE leaves PROFILE first and EXE second, the order start expects.
  return wait_for_exit(call, call.args.subspan(2));
}

int startup(const Call& call) {
  const std::wstring journal =
      call.arg(0) + L"\\" + to_wide(PROFILE_FOLDER_NAME) + L"\\" + to_wide(HISTORY_FILE_NAME);
  // Both baselines are taken before the launch, since the loop looks only for a change from them.
  // A missing journal counts as -1, so its creation is a change too, even at zero bytes.
  const long long seeded = file_size_or_none(journal);
  const int icons_before = shown_tray_icons();
  LARGE_INTEGER frequency{}, begun{}, now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begun);
  HANDLE process = start(call.args);
  if (process == nullptr) return 1;
  // Closing the handle does not end the program, which runs on after the probe exits.
  CloseHandle(process);
  double tray_ms = -1;
  double loaded_ms = -1;
  const auto elapsed_ms = [&] {
    QueryPerformanceCounter(&now);
    // At a frequency of 10,000,000, a difference of 25,000 ticks gives 2.5 ms.
    return static_cast<double>(now.QuadPart - begun.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
  };
  // Each time is stamped once, at the first poll that sees its change, and a negative value means
  // not seen yet. After 60 seconds whatever is still missing is answered as -1.
  while ((tray_ms < 0 || loaded_ms < 0) && elapsed_ms() < 60000) {
    if (tray_ms < 0 && shown_tray_icons() > icons_before) tray_ms = elapsed_ms();
    if (loaded_ms < 0 && file_size_or_none(journal) != seeded) loaded_ms = elapsed_ms();
    Sleep(1);
  }
  return Answer()
      .add("tray_ms", std::to_string(tray_ms))
      .add("loaded_ms", std::to_string(loaded_ms))
      .write(call);
}

}  // namespace pm::e2e
