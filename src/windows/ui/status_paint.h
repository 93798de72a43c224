#pragma once
// The status window's drawing: Direct2D and DirectWrite when they can, GDI when they cannot.
// Every object of either road is made for one paint and released before it ends.
#include "windows/win32.h"

#include <functional>

#include "windows/system_libraries.h"
#include "windows/ui/view_state.h"

namespace pm::win {

// The Direct2D road over `dc`, which is bound as the whole status window: false when any part of
// it fails or is missing, and whatever it drew is then painted over. Direct2D is asked for only
// once DirectWrite has the status face.
[[nodiscard]] bool paint_status_direct2d(HDC dc, const ViewState& view,
                                         const DirectWriteLibrary& text,
                                         const std::function<const Direct2DLibrary&()>& drawing);

// Between BeginPaint and EndPaint of the status window.
void paint_status(HWND status);

}  // namespace pm::win
