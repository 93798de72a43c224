#pragma once
// The palette's drawing: the window around its children (frame, header, search field, status
// line and footer) and each row of its owner-drawn list, all from the UI thread's view state at
// its palette DPI and in the colours of the moment.
#include "windows/win32.h"

namespace pm::win {

// Between BeginPaint and EndPaint of the palette window.
void paint_palette(HWND palette);

// The whole row, whatever part the list asked for, and never a focus rectangle.
void draw_palette_row(const DRAWITEMSTRUCT& item);

}  // namespace pm::win
