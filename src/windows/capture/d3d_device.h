#pragma once
// The Direct3D devices of window capture: a Direct3D 11 device on the default adapter, and the
// Windows Runtime device object over it. The conversion is looked up when it is needed, since a
// system whose d3d11.dll lacks it must still start this program.
#include "windows/win32.h"

#include <expected>

#include "windows/com_ptr.h"

namespace pm::win {

// A hardware device on the default adapter with BGRA support; no context is kept.
[[nodiscard]] std::expected<ComPtr<ID3D11Device>, HRESULT> create_d3d_device() noexcept;

// CreateDirect3D11DeviceFromDXGIDevice of d3d11.dll; a missing export or a null result is a
// failure.
[[nodiscard]] std::expected<ComPtr<IInspectable>, HRESULT> winrt_device_from_dxgi(
    IDXGIDevice* device) noexcept;

}  // namespace pm::win
