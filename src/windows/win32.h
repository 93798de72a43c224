#pragma once
// The one way Windows code includes the Windows headers. wingdi.h defines DEFAULT_PALETTE, a
// stock-object number we never use, as a macro that would rewrite the rulebook's constant of
// the same name; include this header instead of <windows.h>, before or after the core's.
#include <windows.h>

#undef DEFAULT_PALETTE
