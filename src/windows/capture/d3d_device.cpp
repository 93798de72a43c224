#include "windows/win32.h"

#include "windows/capture/d3d_device.h"

namespace pm::win {

std::expected<ComPtr<ID3D11Device>, HRESULT> create_d3d_device(
    const Direct3DLibraries& libraries) noexcept {
  if (libraries.create_device == nullptr) return std::unexpected(libraries.d3d11.missing_code());
  ComPtr<ID3D11Device> device;
  const HRESULT hr = libraries.create_device(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                             D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                                             D3D11_SDK_VERSION, device.put(), nullptr, nullptr);
  if (FAILED(hr)) return std::unexpected(hr);
  if (!device) return std::unexpected(E_FAIL);
  return device;
}

std::expected<ComPtr<IInspectable>, HRESULT> winrt_device_from_dxgi(
    IDXGIDevice* device, const Direct3DLibraries& libraries) noexcept {
  if (libraries.device_from_dxgi == nullptr) {
    return std::unexpected(libraries.d3d11.missing_code());
  }
  ComPtr<IInspectable> result;
  if (const HRESULT hr = libraries.device_from_dxgi(device, result.put()); FAILED(hr)) {
    return std::unexpected(hr);
  }
  if (!result) return std::unexpected(E_FAIL);
  return result;
}

}  // namespace pm::win
