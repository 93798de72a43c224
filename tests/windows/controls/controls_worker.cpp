// A rules worker for the tests: the worker's own request loop and observation walk over the
// standard-controls adapter instead of the system's UI Automation, so that an observation of a
// window made of standard controls is real where UI Automation cannot make one. Started like
// the product's worker, through the Win32 spawner with this program's path and no arguments.
#include "windows/win32.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "windows/controls/win32_controls_automation.h"
#include "worker/stream.h"
#include "worker/worker_loop.h"

int main() {
  // Frames are bytes: text mode would turn each 0x0A written into 0D 0A.
  if (_setmode(_fileno(stdin), _O_BINARY) == -1 || _setmode(_fileno(stdout), _O_BINARY) == -1)
    return 2;
  pm::FileInput in(stdin);
  pm::FileOutput out(stdout);
  pm::win::test::Win32ControlsAutomation automation;
  const pm::WorkerEnd end = pm::run_worker(in, out, pm::observe_through(automation));
  return end == pm::WorkerEnd::EndOfInput ? 0 : 1;
}
