// pellmoran.exe: the desktop tray program; with --worker as its first argument, a rules worker.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
