#pragma once
// Owners for the GDI objects that painting makes and drops within one paint: a brush, pen, font
// or region deleted when dropped, and a selection into a device context undone when dropped, so
// an object is never deleted while a device context still holds it.
#include "windows/win32.h"

#include <utility>

namespace pm::win {

template <class T>
class GdiObject {
 public:
  GdiObject() noexcept = default;
  explicit GdiObject(T object) noexcept : object_(object) {}
  GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { reset(); }

  [[nodiscard]] T get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  // For a call that takes the object over when it succeeds (SetWindowRgn).
  [[nodiscard]] T release() noexcept { return std::exchange(object_, nullptr); }
  void reset(T object = nullptr) noexcept {
    if (object_ != nullptr) DeleteObject(object_);
    object_ = object;
  }

 private:
  T object_ = nullptr;
};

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
