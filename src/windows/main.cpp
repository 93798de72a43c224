// pellmoran.exe: the desktop tray program; with --worker as its first argument, a rules worker.
#include "windows/win32.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>

#include "windows/uia/uia_automation.h"
#include "worker/stream.h"
#include "worker/worker_loop.h"

namespace {

[[nodiscard]] bool worker_role() noexcept {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return false;
  const bool worker = count >= 2 && std::wcscmp(arguments[1], L"--worker") == 0;
  LocalFree(arguments);
  return worker;
}

// Frames are bytes: text mode would turn each 0x0A written into 0D 0A and stop reading at 0x1A.
[[nodiscard]] int run_worker_role() {
  if (_setmode(_fileno(stdin), _O_BINARY) == -1 || _setmode(_fileno(stdout), _O_BINARY) == -1)
    return 2;
  pm::FileInput in(stdin);
  pm::FileOutput out(stdout);
  pm::win::UiaAutomation automation;
  const pm::WorkerEnd end = pm::run_worker(in, out, pm::observe_through(automation));
  return end == pm::WorkerEnd::EndOfInput ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (worker_role()) return run_worker_role();
  return 0;
}
