#pragma once
// Owners for the GDI objects that painting makes and drops within one paint: a brush, pen, font
// or region deleted when dropped, and a selection into a device context undone when dropped, so
// an object is never deleted while a device context still holds it.
#include "windows/win32.h"

#include "base/unique_resource.h"

namespace pm::win {

template <class T>
struct GdiObjectTraits {
  using Value = T;
  static T invalid() noexcept { return nullptr; }
  static void close(T object) noexcept { DeleteObject(object); }
};
// release() is for a call that takes the object over when it succeeds (SetWindowRgn).
template <class T>
using GdiObject = UniqueResource<GdiObjectTraits<T>>;

using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Font = GdiObject<HFONT>;
using Region = GdiObject<HRGN>;

class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (old_ != nullptr && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace pm::win
