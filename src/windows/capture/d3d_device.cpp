/*
 * Makes the two device objects for window capture. Both functions return an owning pointer or the
 * failing HRESULT, and both turn a success that delivered no object into E_FAIL, so a returned
 * pointer is never null.
 */
#include "windows/win32.h"

#include "windows/capture/d3d_device.h"

namespace pm::win {

std::expected<ComPtr<ID3D11Device>, HRESULT> create_d3d_device() noexcept {
  ComPtr<ID3D11Device> device;
  // A null adapter with the hardware driver type selects the default adapter. The null
  // feature-level list accepts the runtime's default set.
  const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                       D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                                       D3D11_SDK_VERSION, device.put(), nullptr, nullptr);
  if (FAILED(hr)) return std::unexpected(hr);
  if (!device) return std::unexpected(E_FAIL);
  return device;
}

std::expected<ComPtr<IInspectable>, HRESULT> winrt_device_from_dxgi(IDXGIDevice* device) noexcept {
  using Conversion = HRESULT(WINAPI*)(IDXGIDevice*, IInspectable**);
  // d3d11.dll is loaded already: this program imports D3D11CreateDevice from it.
  HMODULE d3d11 = GetModuleHandleW(L"d3d11.dll");
  if (d3d11 == nullptr) return std::unexpected(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  // Through the generic function type, which converts to any other without a warning.
  const auto convert = reinterpret_cast<Conversion>(
      reinterpret_cast<void (*)()>(GetProcAddress(d3d11, "CreateDirect3D11DeviceFromDXGIDevice")));
  // The export is absent on systems older than the Windows Runtime capture support, so this is an
  // ordinary failure, not a broken install.
  if (convert == nullptr) return std::unexpected(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  ComPtr<IInspectable> result;
  if (const HRESULT hr = convert(device, result.put()); FAILED(hr)) return std::unexpected(hr);
  if (!result) return std::unexpected(E_FAIL);
  return result;
}

}  // namespace pm::win
