#include "windows/win32.h"

#include "windows/capture/winrt_window_capture.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/unique_resource.h"
#include "windows/capture/d3d_device.h"
#include "windows/capture/winrt_capture.h"
#include "windows/com_ptr.h"

namespace pm::win {

namespace {

// The code keeps its bits and only becomes signed: E_OUTOFMEMORY, 0x8007000E, is carried as
// -2147024882.
std::unexpected<CaptureError> failure(HRESULT hr) {
  return std::unexpected(CaptureError{static_cast<std::int32_t>(hr)});
}

// A Windows Runtime string, deleted when dropped.
struct HStringTraits {
  using Value = HSTRING;
  static HSTRING invalid() noexcept { return nullptr; }
  static void close(HSTRING h) noexcept { WindowsDeleteString(h); }
};
using UniqueHString = UniqueResource<HStringTraits>;

// None when the string cannot be made.
[[nodiscard]] UniqueHString make_hstring(std::wstring_view text) noexcept {
  UniqueHString h;
  if (FAILED(WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), h.put())))
    h.reset();
  return h;
}

template <class Factory>
HRESULT activation_factory(std::wstring_view class_name, ComPtr<Factory>& factory) noexcept {
  const UniqueHString name = make_hstring(class_name);
  if (!name) return E_OUTOFMEMORY;
  return RoGetActivationFactory(name.get(), Factory::iid, factory.put_void());
}

// Closing ends the object's use of the device and the capture at once, before the last
// reference goes; its errors change nothing about the test.
void close(IInspectable* object) noexcept {
  // Null is accepted because the session's destructor also runs for a session whose pool or device
  // was never made.
  if (object == nullptr) return;
  ComPtr<wgc::IClosable> closable;
  if (SUCCEEDED(object->QueryInterface(wgc::IClosable::iid, closable.put_void())))
    static_cast<void>(closable->Close());
}

// The three pointers are public because open_session fills them one by one. start and next_frame
// dereference them unchecked, so they may be called only on a session that open_session returned.
class WinrtCaptureSession final : public WindowCaptureSession {
 public:
  WinrtCaptureSession() = default;
  WinrtCaptureSession(const WinrtCaptureSession&) = delete;
  WinrtCaptureSession& operator=(const WinrtCaptureSession&) = delete;
  // Users are closed before what they use: the session draws on the pool, and the pool on the
  // device. The members are then released in the same order, since destruction runs against their
  // declaration.
  ~WinrtCaptureSession() override {
    close(session.get());
    close(pool.get());
    close(device.get());
  }

  std::expected<void, CaptureError> start() override {
    if (const HRESULT hr = session->StartCapture(); FAILED(hr)) return failure(hr);
    return {};
  }

  std::expected<std::optional<CaptureSize>, CaptureError> next_frame() override {
    ComPtr<wgc::IDirect3D11CaptureFrame> frame;
    // An empty pool answers with success and a null frame, so the pointer is tested as well as the
    // code. Either way the caller gets an empty optional, meaning it can ask again, and not an
    // error.
    if (FAILED(pool->TryGetNextFrame(frame.put())) || !frame) return std::nullopt;
    wgc::SizeInt32 size{};
    if (const HRESULT hr = frame->get_ContentSize(&size); FAILED(hr)) return failure(hr);
    ComPtr<wgc::IClosable> closable;
    if (const HRESULT hr = frame->QueryInterface(wgc::IClosable::iid, closable.put_void());
        FAILED(hr)) {
      return failure(hr);
    }
    // Closing gives the buffer back to the pool, which has only two; frames left open would soon
    // stop new ones from arriving. The size has to be read before this.
    if (const HRESULT hr = closable->Close(); FAILED(hr)) return failure(hr);
    return CaptureSize{size.Width, size.Height};
  }

  ComPtr<wgc::IDirect3DDevice> device;
  ComPtr<wgc::IDirect3D11CaptureFramePool> pool;
  ComPtr<wgc::IGraphicsCaptureSession> session;
};

class WinrtCaptureItem final : public WindowCaptureItem {
 public:
  WinrtCaptureItem(ComPtr<wgc::IGraphicsCaptureItem> item, CaptureSize size) noexcept
      : item_(std::move(item)), size_(size) {}

  CaptureSize size() const override { return size_; }

  // Each step needs the one before it: a Direct3D device, its DXGI interface, the Windows Runtime
  // wrapper, the pool, and last the session. A failure returns at once, and dropping `s` closes
  // what was already stored in it. The capture does not run until start is called.
  std::expected<std::unique_ptr<WindowCaptureSession>, CaptureError> open_session() override {
    // Whatever is made here is closed and released by the session, however far this gets.
    auto s = std::make_unique<WinrtCaptureSession>();
    ComPtr<IDXGIDevice> dxgi;
    {
      auto d3d = create_d3d_device();
      if (!d3d) return failure(d3d.error());
      // QueryInterface adds a reference of its own, so the device stays alive through `dxgi` after
      // `d3d` is dropped at the end of this block.
      if (const HRESULT hr = d3d->get()->QueryInterface(__uuidof(IDXGIDevice), dxgi.put_void());
          FAILED(hr)) {
        return failure(hr);
      }
    }
    {
      auto inspectable = winrt_device_from_dxgi(dxgi.get());
      if (!inspectable) return failure(inspectable.error());
      if (const HRESULT hr =
              inspectable->get()->QueryInterface(wgc::IDirect3DDevice::iid, s->device.put_void());
          FAILED(hr)) {
        // The session does not hold the device yet, so its destructor could not close it; this
        // path has to.
        close(inspectable->get());
        return failure(hr);
      }
    }
    ComPtr<wgc::IDirect3D11CaptureFramePoolStatics2> statics;
    if (const HRESULT hr = activation_factory(wgc::FRAME_POOL_CLASS, statics); FAILED(hr))
      return failure(hr);
    // A free-threaded pool needs no dispatcher queue on this thread, which suits a caller that
    // polls. The buffers get the size read when the item was made and are not resized if the
    // window changes later.
    if (const HRESULT hr = statics->CreateFreeThreaded(
            s->device.get(), wgc::DirectXPixelFormat::B8G8R8A8UIntNormalized, 2,
            wgc::SizeInt32{size_.width, size_.height}, s->pool.put());
        FAILED(hr)) {
      return failure(hr);
    }
    if (const HRESULT hr = s->pool->CreateCaptureSession(item_.get(), s->session.put());
        FAILED(hr)) {
      return failure(hr);
    }
    return s;
  }

 private:
  ComPtr<wgc::IGraphicsCaptureItem> item_;
  CaptureSize size_;
};

class WinrtCaptureRuntime final : public WindowCaptureRuntime {
 public:
  WinrtCaptureRuntime() = default;
  WinrtCaptureRuntime(const WinrtCaptureRuntime&) = delete;
  WinrtCaptureRuntime& operator=(const WinrtCaptureRuntime&) = delete;
  // The destructor undoes both joins: the extra usage count, if item_for took one, and the
  // RoInitialize that succeeded before this object was made.
  ~WinrtCaptureRuntime() override {
    if (mta_usage_ != nullptr) static_cast<void>(CoDecrementMTAUsage(mta_usage_));
    RoUninitialize();
  }

  bool capture_supported() override {
    ComPtr<wgc::IGraphicsCaptureSessionStatics> statics;
    if (FAILED(activation_factory(wgc::GRAPHICS_CAPTURE_SESSION_CLASS, statics))) return false;
    boolean supported = 0;
    return SUCCEEDED(statics->IsSupported(&supported)) && supported != 0;
  }

  std::expected<std::unique_ptr<WindowCaptureItem>, CaptureError> item_for(
      WindowHandle window) override {
    ComPtr<wgc::IGraphicsCaptureItemInterop> interop;
    HRESULT hr = activation_factory(wgc::GRAPHICS_CAPTURE_ITEM_CLASS, interop);
    // If COM reports no apartment, the process's multithreaded apartment is kept alive by a usage
    // count and the lookup is tried once more. The cookie stays until destruction, and testing it
    // for null keeps later calls from taking a second count.
    if (hr == CO_E_NOTINITIALIZED && mta_usage_ == nullptr &&
        SUCCEEDED(CoIncrementMTAUsage(&mta_usage_))) {
      hr = activation_factory(wgc::GRAPHICS_CAPTURE_ITEM_CLASS, interop);
    }
    if (FAILED(hr)) return failure(hr);
    ComPtr<wgc::IGraphicsCaptureItem> item;
    if (hr = interop->CreateForWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)),
                                      wgc::IGraphicsCaptureItem::iid, item.put_void());
        FAILED(hr)) {
      return failure(hr);
    }
    wgc::SizeInt32 size{};
    if (hr = item->get_Size(&size); FAILED(hr)) return failure(hr);
    return std::make_unique<WinrtCaptureItem>(std::move(item),
                                              CaptureSize{size.Width, size.Height});
  }

 private:
  CO_MTA_USAGE_COOKIE mta_usage_ = nullptr;
};

}  // namespace

std::expected<std::unique_ptr<WindowCaptureRuntime>, CaptureError> open_window_capture() {
  // A thread already in this apartment gets S_FALSE, which passes as success and still needs its
  // matching RoUninitialize. A thread in a single-threaded apartment is refused, and no runtime
  // object is made that would undo a join that never happened.
  if (const HRESULT hr = RoInitialize(RO_INIT_MULTITHREADED); FAILED(hr)) return failure(hr);
  return std::make_unique<WinrtCaptureRuntime>();
}

}  // namespace pm::win
