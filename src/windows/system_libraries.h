#pragma once
// The system libraries that this program loads when it first needs them, each with the entry
// points it calls, typed as the platform documents them. The process's own set of each is
// loaded on first use and kept; a missing library or entry point leaves its entry null, and each
// caller then goes the way it goes when the call itself fails. A worker asks for none of them.
#include "windows/win32.h"

#include "windows/system_library.h"

namespace pm::win {

using D2D1CreateFactoryFn = HRESULT WINAPI(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*,
                                           void**);
using DWriteCreateFactoryFn = HRESULT WINAPI(DWRITE_FACTORY_TYPE, REFIID, IUnknown**);
using D3D11CreateDeviceFn = HRESULT WINAPI(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT,
                                           const D3D_FEATURE_LEVEL*, UINT, UINT, ID3D11Device**,
                                           D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);
using CreateDXGIFactory1Fn = HRESULT WINAPI(REFIID, void**);
using CreateDirect3D11DeviceFromDXGIDeviceFn = HRESULT WINAPI(IDXGIDevice*, IInspectable**);
using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
using WTSRegisterSessionNotificationFn = BOOL WINAPI(HWND, DWORD);
using WTSUnRegisterSessionNotificationFn = BOOL WINAPI(HWND);

// DWrite.dll and d2d1.dll: the status window's Direct2D drawing. Apart, because d2d1 brings the
// whole Direct3D stack with it, which a system without the status face never needs.
struct DirectWriteLibrary {
  explicit DirectWriteLibrary(const LibraryLoader& loader) noexcept;
  SystemLibrary dwrite;
  DWriteCreateFactoryFn* create_factory;
};

struct Direct2DLibrary {
  explicit Direct2DLibrary(const LibraryLoader& loader) noexcept;
  SystemLibrary d2d1;
  D2D1CreateFactoryFn* create_factory;
};

// d3d11.dll and dxgi.dll: the capture tests' devices and display duplication.
struct Direct3DLibraries {
  explicit Direct3DLibraries(const LibraryLoader& loader) noexcept;
  SystemLibrary d3d11;
  SystemLibrary dxgi;
  D3D11CreateDeviceFn* create_device;
  // Not every d3d11.dll has it; a system without it must still run everything else.
  CreateDirect3D11DeviceFromDXGIDeviceFn* device_from_dxgi;
  CreateDXGIFactory1Fn* create_dxgi_factory;
};

// SHCORE.dll: the effective DPI of a monitor.
struct DpiLibrary {
  explicit DpiLibrary(const LibraryLoader& loader) noexcept;
  SystemLibrary shcore;
  GetDpiForMonitorFn* dpi_for_monitor;
};

// WTSAPI32.dll: the session's lock and unlock notifications.
struct SessionLibrary {
  explicit SessionLibrary(const LibraryLoader& loader) noexcept;
  SystemLibrary wtsapi32;
  WTSRegisterSessionNotificationFn* register_notification;
  WTSUnRegisterSessionNotificationFn* unregister_notification;
};

// The process's own, from the system folder; safe to ask from any thread.
[[nodiscard]] const DirectWriteLibrary& directwrite_library() noexcept;
[[nodiscard]] const Direct2DLibrary& direct2d_library() noexcept;
[[nodiscard]] const Direct3DLibraries& direct3d_libraries() noexcept;
[[nodiscard]] const DpiLibrary& dpi_library() noexcept;
[[nodiscard]] const SessionLibrary& session_library() noexcept;

}  // namespace pm::win
