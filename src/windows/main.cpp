// pellmoran.exe: the desktop tray program; with --worker as its first argument, a rules worker.
#include "windows/win32.h"

#include "windows/app/desktop_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything can load a library: a DLL of the same name in the program's folder or the
  // current one is never taken for a system one.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return pm::win::run_program(pm::win::run_uia_worker);
}
