#pragma once
// The one way Windows code includes the Windows headers: every system header that src/windows
// and its tests use comes in here, in an order that works, and nowhere else. wingdi.h defines
// DEFAULT_PALETTE, a stock-object number we never use, as a macro that would rewrite the
// rulebook's constant of the same name, so it goes.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <d2d1.h>
#include <dwrite.h>
#include <d3d11.h>
#include <dxgi1_2.h>
#include <inspectable.h>
#include <objbase.h>
#include <oleauto.h>
#include <roapi.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <tlhelp32.h>
#include <uiautomation.h>
#include <winstring.h>
#include <wtsapi32.h>
// clang-format on

#undef DEFAULT_PALETTE
