#pragma once
// The Direct3D devices of window capture: a Direct3D 11 device on the default adapter, and the
// Windows Runtime device object over it, both through d3d11.dll as loaded at run time.
#include "windows/win32.h"

#include <expected>

#include "windows/com_ptr.h"
#include "windows/system_libraries.h"

namespace pm::win {

// A hardware device on the default adapter with BGRA support; no context is kept.
[[nodiscard]] std::expected<ComPtr<ID3D11Device>, HRESULT> create_d3d_device(
    const Direct3DLibraries& libraries = direct3d_libraries()) noexcept;

// CreateDirect3D11DeviceFromDXGIDevice of d3d11.dll; a missing export or a null result is a
// failure.
[[nodiscard]] std::expected<ComPtr<IInspectable>, HRESULT> winrt_device_from_dxgi(
    IDXGIDevice* device, const Direct3DLibraries& libraries = direct3d_libraries()) noexcept;

}  // namespace pm::win
