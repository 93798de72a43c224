// pellmoran-controls.exe, the test build of the desktop program: the product's own desktop body,
// whose workers (started from this image with --worker) observe targets through the
// standard-controls adapter instead of the system's UI Automation. It lives in the test tree
// only; the product has no way to pick that adapter.
#include "windows/win32.h"

#include "windows/app/desktop_program.h"
#include "windows/controls/win32_controls_automation.h"

namespace {

[[nodiscard]] int run_controls_worker() {
  pm::win::test::Win32ControlsAutomation automation;
  return pm::win::serve_worker(automation);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // As the product's own entry does.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return pm::win::run_program(run_controls_worker);
}
