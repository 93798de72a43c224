#pragma once
// Window capture as the window test sees it: the Windows Runtime joined for the test, whether
// the system supports capture at all, an item for the target window with its size, and a
// session over a frame pool whose frames report their content size. Every decision about those
// facts is the test's; the sources only do what they are told and report the system's codes.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "execute/capture/capture_error.h"
#include "execute/desktop.h"

namespace pm {

struct CaptureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const CaptureSize&, const CaptureSize&) = default;
};

// A capture session started over a free-threaded pool of two frames; dropping it closes the
// session, the pool and the device, and releases them.
class WindowCaptureSession {
 public:
  virtual ~WindowCaptureSession() = default;

  [[nodiscard]] virtual std::expected<void, CaptureError> start() = 0;

  // The pool's next frame, closed and released once its content size is read; none when the
  // pool has no frame, or could not say.
  [[nodiscard]] virtual std::expected<std::optional<CaptureSize>, CaptureError> next_frame() = 0;
};

// The capture item of one window.
class WindowCaptureItem {
 public:
  virtual ~WindowCaptureItem() = default;

  [[nodiscard]] virtual CaptureSize size() const = 0;

  // A device on the default adapter, a pool of two B8G8R8A8 frames of `size()` and a session
  // on it for this item.
  [[nodiscard]] virtual std::expected<std::unique_ptr<WindowCaptureSession>, CaptureError>
  open_session() = 0;
};

// The Windows Runtime, joined for one test and left when dropped, after everything it gave.
class WindowCaptureRuntime {
 public:
  virtual ~WindowCaptureRuntime() = default;

  // GraphicsCaptureSession.IsSupported; an error counts as no.
  [[nodiscard]] virtual bool capture_supported() = 0;

  [[nodiscard]] virtual std::expected<std::unique_ptr<WindowCaptureItem>, CaptureError> item_for(
      WindowHandle window) = 0;
};

// Joins the Windows Runtime on the calling thread, or fails with the system's code.
using OpenWindowCapture =
    std::function<std::expected<std::unique_ptr<WindowCaptureRuntime>, CaptureError>()>;

}  // namespace pm
