#include "windows/win32.h"

#include "windows/capture/dxgi_duplication.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "windows/com_ptr.h"

namespace pm::win {

namespace {

constexpr UINT MAX_ADAPTERS = 16;
constexpr UINT MAX_OUTPUTS = 32;

// Keeps the bits of the code in a signed number: DXGI_ERROR_NOT_FOUND, 0x887A0002, becomes
// -2005270526.
std::unexpected<CaptureError> failure(HRESULT hr) {
  return std::unexpected(CaptureError{static_cast<std::int32_t>(hr)});
}

class DxgiDuplication final : public DisplayDuplication {
 public:
  // Members are released in the reverse of this order: the held frame, the copy texture, the
  // duplication, the context, the device, the outputs and the adapter.
  ComPtr<IDXGIAdapter1> adapter;
  ComPtr<IDXGIOutput> output;
  ComPtr<IDXGIOutput1> output1;
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  ComPtr<IDXGIOutputDuplication> duplication;

  DxgiDuplication() = default;
  DxgiDuplication(const DxgiDuplication&) = delete;
  DxgiDuplication& operator=(const DxgiDuplication&) = delete;
  ~DxgiDuplication() override {
    // Our reference to the frame's texture goes before the frame itself is handed back.
    frame_.reset();
    // A test that failed in mid-frame still hands the frame back before the duplication goes.
    if (holding_) static_cast<void>(duplication->ReleaseFrame());
  }

  std::expected<std::optional<DisplayFrame>, CaptureError> acquire_frame(
      std::chrono::milliseconds timeout) override {
    DXGI_OUTDUPL_FRAME_INFO info{};
    ComPtr<IDXGIResource> resource;
    const HRESULT hr =
        duplication->AcquireNextFrame(static_cast<UINT>(timeout.count()), &info, resource.put());
    // A timeout is not an error: the empty optional says that nothing new came, and no frame is
    // held.
    if (hr == DXGI_ERROR_WAIT_TIMEOUT) return std::nullopt;
    if (FAILED(hr)) return failure(hr);
    // Set before the query below, so that if it fails the destructor still releases the frame.
    holding_ = true;
    if (const HRESULT q = resource->QueryInterface(__uuidof(ID3D11Texture2D), frame_.put_void());
        FAILED(q)) {
      return failure(q);
    }
    D3D11_TEXTURE2D_DESC desc{};
    frame_->GetDesc(&desc);
    return DisplayFrame{info.AccumulatedFrames, info.TotalMetadataBufferSize, desc.Width,
                        desc.Height};
  }

  std::expected<void, CaptureError> copy_whole_frame() override {
    D3D11_TEXTURE2D_DESC desc{};
    frame_->GetDesc(&desc);
    // Size and format stay those of the frame, as CopyResource requires; the rest is reset to a
    // plain texture that only the device reaches.
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    copy_.reset();
    if (const HRESULT hr = device->CreateTexture2D(&desc, nullptr, copy_.put()); FAILED(hr))
      return failure(hr);
    context->CopyResource(copy_.get(), frame_.get());
    return {};
  }

  // For 100 bytes the buffers get 100 / 24 + 1 = 5 moves (120 bytes) and 100 / 16 + 1 = 7
  // rectangles (112 bytes). For 0 bytes each still has one element, so the pointers passed are not
  // null.
  std::expected<std::vector<Rect>, CaptureError> changed_rects(std::uint32_t bytes) override {
    // Buffers one element larger than the metadata, which is passed as their size to both
    // calls; what each call reports it wrote gives the number of rectangles.
    moves_.resize(bytes / sizeof(DXGI_OUTDUPL_MOVE_RECT) + 1);
    dirty_.resize(bytes / sizeof(RECT) + 1);
    UINT moved_bytes = 0;
    if (const HRESULT hr = duplication->GetFrameMoveRects(bytes, moves_.data(), &moved_bytes);
        FAILED(hr)) {
      return failure(hr);
    }
    UINT dirty_bytes = 0;
    if (const HRESULT hr = duplication->GetFrameDirtyRects(bytes, dirty_.data(), &dirty_bytes);
        FAILED(hr)) {
      return failure(hr);
    }
    // The counts are capped at the buffer sizes, so the loops cannot read past the end.
    const std::size_t moved =
        std::min<std::size_t>(moved_bytes / sizeof(DXGI_OUTDUPL_MOVE_RECT), moves_.size());
    const std::size_t dirty = std::min<std::size_t>(dirty_bytes / sizeof(RECT), dirty_.size());
    std::vector<Rect> rects;
    rects.reserve(moved + dirty);
    // Moves come first, then dirty areas. The pixels are copied from the new frame, so a move's
    // destination is enough and its source point is not needed.
    for (std::size_t i = 0; i < moved; ++i) {
      const RECT& r = moves_[i].DestinationRect;
      rects.push_back(Rect{r.left, r.top, r.right, r.bottom});
    }
    for (std::size_t i = 0; i < dirty; ++i) {
      const RECT& r = dirty_[i];
      rects.push_back(Rect{r.left, r.top, r.right, r.bottom});
    }
    return rects;
  }

  // Copies to the same position: {10, 20, 110, 70} moves 100 by 50 pixels to (10, 20), right and
  // bottom being exclusive. It needs a held frame and an earlier copy_whole_frame, and coordinates
  // that are not negative, since they are cast to unsigned.
  void copy_region(const Rect& region) override {
    const D3D11_BOX box{static_cast<UINT>(region.left),  static_cast<UINT>(region.top),    0,
                        static_cast<UINT>(region.right), static_cast<UINT>(region.bottom), 1};
    context->CopySubresourceRegion(copy_.get(), 0, box.left, box.top, 0, frame_.get(), 0, &box);
  }

  std::expected<void, CaptureError> release_frame() override {
    frame_.reset();
    // Cleared before the call, so a failed release is not tried again by the destructor.
    holding_ = false;
    if (const HRESULT hr = duplication->ReleaseFrame(); FAILED(hr)) return failure(hr);
    return {};
  }

 private:
  ComPtr<ID3D11Texture2D> copy_;
  // Set only while a frame is held; the copy texture above outlives the frames.
  ComPtr<ID3D11Texture2D> frame_;
  bool holding_ = false;
  // Kept between frames so that their memory is reused.
  std::vector<DXGI_OUTDUPL_MOVE_RECT> moves_;
  std::vector<RECT> dirty_;
};

// The adapter and output that show `monitor` on the desktop, into `d`.
HRESULT find_output(IDXGIFactory1& factory, MonitorHandle monitor, DxgiDuplication& d) {
  for (UINT a = 0; a < MAX_ADAPTERS; ++a) {
    ComPtr<IDXGIAdapter1> adapter;
    // The end of the list ends the search too.
    if (const HRESULT hr = factory.EnumAdapters1(a, adapter.put()); FAILED(hr)) return hr;
    for (UINT o = 0; o < MAX_OUTPUTS; ++o) {
      ComPtr<IDXGIOutput> output;
      // The end of this adapter's outputs only moves the search to the next adapter.
      if (FAILED(adapter->EnumOutputs(o, output.put())) || !output) break;
      DXGI_OUTPUT_DESC desc{};
      if (const HRESULT hr = output->GetDesc(&desc); FAILED(hr)) return hr;
      if (desc.AttachedToDesktop &&
          reinterpret_cast<std::uintptr_t>(desc.Monitor) == static_cast<std::uintptr_t>(monitor)) {
        // Duplication delivers a rotated output's frames unrotated, and nothing here turns them.
        if (desc.Rotation != DXGI_MODE_ROTATION_IDENTITY) return DXGI_ERROR_UNSUPPORTED;
        d.adapter = std::move(adapter);
        d.output = std::move(output);
        return S_OK;
      }
    }
  }
  // Reached only when all 16 adapters exist and none shows the monitor.
  return DXGI_ERROR_NOT_FOUND;
}

}  // namespace

std::expected<std::unique_ptr<DisplayDuplication>, CaptureError> open_display_duplication(
    MonitorHandle monitor, const Direct3DLibraries& libraries) {
  if (libraries.create_dxgi_factory == nullptr) return failure(libraries.dxgi.missing_code());
  auto d = std::make_unique<DxgiDuplication>();
  ComPtr<IDXGIFactory1> factory;
  if (const HRESULT hr = libraries.create_dxgi_factory(__uuidof(IDXGIFactory1), factory.put_void());
      FAILED(hr)) {
    return failure(hr);
  }
  if (const HRESULT hr = find_output(*factory.get(), monitor, *d); FAILED(hr)) return failure(hr);
  if (const HRESULT hr = d->output->QueryInterface(__uuidof(IDXGIOutput1), d->output1.put_void());
      FAILED(hr)) {
    return failure(hr);
  }
  if (libraries.create_device == nullptr) return failure(libraries.d3d11.missing_code());
  if (const HRESULT hr = libraries.create_device(
          d->adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
          nullptr, 0, D3D11_SDK_VERSION, d->device.put(), nullptr, d->context.put());
      FAILED(hr)) {
    return failure(hr);
  }
  if (const HRESULT hr = d->output1->DuplicateOutput(d->device.get(), d->duplication.put());
      FAILED(hr)) {
    return failure(hr);
  }
  return d;
}

std::expected<std::unique_ptr<DisplayDuplication>, CaptureError> open_display_duplication(
    MonitorHandle monitor) {
  return open_display_duplication(monitor, direct3d_libraries());
}

}  // namespace pm::win
