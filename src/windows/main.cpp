// pellmoran.exe: the desktop tray program; with --worker as its first argument, a rules worker.
#include "windows/win32.h"

#include "windows/app/desktop_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return pm::win::run_program(pm::win::run_uia_worker);
}
