#include "windows/system_libraries.h"

namespace pm::win {

DirectWriteLibrary::DirectWriteLibrary(const LibraryLoader& loader) noexcept
    : dwrite(loader, L"DWrite.dll"),
      create_factory(dwrite.entry<DWriteCreateFactoryFn>("DWriteCreateFactory")) {}

Direct2DLibrary::Direct2DLibrary(const LibraryLoader& loader) noexcept
    : d2d1(loader, L"d2d1.dll"),
      create_factory(d2d1.entry<D2D1CreateFactoryFn>("D2D1CreateFactory")) {}

Direct3DLibraries::Direct3DLibraries(const LibraryLoader& loader) noexcept
    : d3d11(loader, L"d3d11.dll"),
      dxgi(loader, L"dxgi.dll"),
      create_device(d3d11.entry<D3D11CreateDeviceFn>("D3D11CreateDevice")),
      device_from_dxgi(d3d11.entry<CreateDirect3D11DeviceFromDXGIDeviceFn>(
          "CreateDirect3D11DeviceFromDXGIDevice")),
      create_dxgi_factory(dxgi.entry<CreateDXGIFactory1Fn>("CreateDXGIFactory1")) {}

DpiLibrary::DpiLibrary(const LibraryLoader& loader) noexcept
    : shcore(loader, L"SHCORE.dll"),
      dpi_for_monitor(shcore.entry<GetDpiForMonitorFn>("GetDpiForMonitor")) {}

SessionLibrary::SessionLibrary(const LibraryLoader& loader) noexcept
    : wtsapi32(loader, L"WTSAPI32.dll"),
      register_notification(
          wtsapi32.entry<WTSRegisterSessionNotificationFn>("WTSRegisterSessionNotification")),
      unregister_notification(
          wtsapi32.entry<WTSUnRegisterSessionNotificationFn>("WTSUnRegisterSessionNotification")) {}

// Each is made by the first thread to ask and never released: at the process's end another
// thread may still be running the library's code.
const DirectWriteLibrary& directwrite_library() noexcept {
  static const auto* library = new DirectWriteLibrary(system32_loader());
  return *library;
}

const Direct2DLibrary& direct2d_library() noexcept {
  static const auto* library = new Direct2DLibrary(system32_loader());
  return *library;
}

const Direct3DLibraries& direct3d_libraries() noexcept {
  static const auto* libraries = new Direct3DLibraries(system32_loader());
  return *libraries;
}

const DpiLibrary& dpi_library() noexcept {
  static const auto* library = new DpiLibrary(system32_loader());
  return *library;
}

const SessionLibrary& session_library() noexcept {
  static const auto* library = new SessionLibrary(system32_loader());
  return *library;
}

}  // namespace pm::win
