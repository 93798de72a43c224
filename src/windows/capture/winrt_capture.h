#pragma once
// Our own declarations of the Windows Runtime interfaces that window capture uses, which the
// MinGW-w64 headers lack or declare in a form C++ cannot compile. Written from the platform's
// documented interfaces: each IID as documented, and every method in documented vtable order
// after IInspectable's, so that the slots the capture calls sit where the system puts them;
// the methods it never calls keep their place with the plainest types that fit their slot.
#include "windows/win32.h"

#include <cstdint>

namespace pm::win::wgc {

// Windows.Graphics.SizeInt32.
struct SizeInt32 {
  std::int32_t Width;
  std::int32_t Height;
};

// Windows.Foundation.EventRegistrationToken and TimeSpan.
struct EventRegistrationToken {
  std::int64_t value;
};
struct TimeSpan {
  std::int64_t Duration;
};

// Windows.Graphics.DirectX.DirectXPixelFormat, of which the capture uses one value.
enum class DirectXPixelFormat : std::int32_t { B8G8R8A8UIntNormalized = 87 };

inline constexpr wchar_t GRAPHICS_CAPTURE_SESSION_CLASS[] =
    L"Windows.Graphics.Capture.GraphicsCaptureSession";
inline constexpr wchar_t GRAPHICS_CAPTURE_ITEM_CLASS[] =
    L"Windows.Graphics.Capture.GraphicsCaptureItem";
inline constexpr wchar_t FRAME_POOL_CLASS[] =
    L"Windows.Graphics.Capture.Direct3D11CaptureFramePool";

// Windows.Foundation.IClosable.
struct IClosable : IInspectable {
  static constexpr GUID iid{
      0x30d5a829, 0x7fa4, 0x4026, {0x83, 0xbb, 0xd7, 0x5b, 0xae, 0x4e, 0xa9, 0x9e}};
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// Windows.Graphics.DirectX.Direct3D11.IDirect3DDevice.
struct IDirect3DDevice : IInspectable {
  static constexpr GUID iid{
      0xa37624ab, 0x8d5f, 0x4650, {0x9d, 0x3e, 0x9e, 0xae, 0x3d, 0x9b, 0xc6, 0x70}};
  virtual HRESULT STDMETHODCALLTYPE Trim() = 0;
};

// The desktop interop interface of the GraphicsCaptureItem activation factory (an IUnknown).
struct IGraphicsCaptureItemInterop : IUnknown {
  static constexpr GUID iid{
      0x3628e81b, 0x3cac, 0x4c60, {0xb7, 0xf4, 0x23, 0xce, 0x0e, 0x0c, 0x33, 0x56}};
  virtual HRESULT STDMETHODCALLTYPE CreateForWindow(HWND window, REFIID riid, void** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateForMonitor(HMONITOR monitor, REFIID riid,
                                                     void** result) = 0;
};

// Windows.Graphics.Capture.IGraphicsCaptureItem.
struct IGraphicsCaptureItem : IInspectable {
  static constexpr GUID iid{
      0x79c3f95b, 0x31f7, 0x4ec2, {0xa4, 0x64, 0x63, 0x2e, 0xf5, 0xd3, 0x07, 0x60}};
  virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(SizeInt32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_Closed(IUnknown* handler,
                                               EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_Closed(EventRegistrationToken token) = 0;
};

// Windows.Graphics.Capture.IGraphicsCaptureSession.
struct IGraphicsCaptureSession : IInspectable {
  static constexpr GUID iid{
      0x814e42a9, 0xf70f, 0x4ad7, {0x93, 0x9b, 0xfd, 0xdc, 0xc6, 0xeb, 0x88, 0x0d}};
  virtual HRESULT STDMETHODCALLTYPE StartCapture() = 0;
};

// The statics of Windows.Graphics.Capture.GraphicsCaptureSession.
struct IGraphicsCaptureSessionStatics : IInspectable {
  static constexpr GUID iid{
      0x2224a540, 0x5974, 0x49aa, {0xb2, 0x32, 0x08, 0x82, 0x53, 0x6f, 0x4c, 0xb5}};
  virtual HRESULT STDMETHODCALLTYPE IsSupported(boolean* result) = 0;
};

// Windows.Graphics.Capture.IDirect3D11CaptureFrame.
struct IDirect3D11CaptureFrame : IInspectable {
  static constexpr GUID iid{
      0xfa50c623, 0x38da, 0x4b32, {0xac, 0xf3, 0xfa, 0x97, 0x34, 0xad, 0x80, 0x0e}};
  virtual HRESULT STDMETHODCALLTYPE get_Surface(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(TimeSpan* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentSize(SizeInt32* value) = 0;
};

// Windows.Graphics.Capture.IDirect3D11CaptureFramePool.
struct IDirect3D11CaptureFramePool : IInspectable {
  static constexpr GUID iid{
      0x24eb6d22, 0x1975, 0x422e, {0x82, 0xe7, 0x78, 0x0d, 0xbd, 0x8d, 0xdf, 0x24}};
  virtual HRESULT STDMETHODCALLTYPE Recreate(IDirect3DDevice* device,
                                             DirectXPixelFormat pixel_format,
                                             std::int32_t number_of_buffers, SizeInt32 size) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryGetNextFrame(IDirect3D11CaptureFrame** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameArrived(IUnknown* handler,
                                                     EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameArrived(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCaptureSession(IGraphicsCaptureItem* item,
                                                         IGraphicsCaptureSession** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** value) = 0;
};

// The second statics of Windows.Graphics.Capture.Direct3D11CaptureFramePool, which makes a
// pool whose frames arrive without a dispatcher.
struct IDirect3D11CaptureFramePoolStatics2 : IInspectable {
  static constexpr GUID iid{
      0x589b103f, 0x6bbc, 0x5df5, {0xa9, 0x91, 0x02, 0xe2, 0x8b, 0x3b, 0x66, 0xd5}};
  virtual HRESULT STDMETHODCALLTYPE CreateFreeThreaded(IDirect3DDevice* device,
                                                       DirectXPixelFormat pixel_format,
                                                       std::int32_t number_of_buffers,
                                                       SizeInt32 size,
                                                       IDirect3D11CaptureFramePool** result) = 0;
};

}  // namespace pm::win::wgc
