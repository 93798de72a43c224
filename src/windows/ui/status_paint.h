#pragma once
// The status window's drawing: Direct2D and DirectWrite when they can, GDI when they cannot.
// Every object of either road is made for one paint and released before it ends.
#include "windows/win32.h"

namespace pm::win {

// Between BeginPaint and EndPaint of the status window.
void paint_status(HWND status);

}  // namespace pm::win
