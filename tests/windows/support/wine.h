#pragma once
// Whether a test runs under Wine, asked the way Wine itself answers it: its ntdll exports
// wine_get_version, and Windows' does not. Only tests ask; the product never does.
#include "windows/win32.h"

#include <optional>
#include <string>

namespace pm::test {

// Wine's version ("10.0"), or none on Windows.
[[nodiscard]] inline std::optional<std::string> wine_version() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return std::nullopt;
  // Through the generic function type, which converts to any other without a warning.
  using VersionFunction = const char*(__cdecl*)();
  const auto get_version = reinterpret_cast<VersionFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "wine_get_version")));
  if (get_version == nullptr) return std::nullopt;
  const char* version = get_version();
  return std::string(version != nullptr ? version : "");
}

[[nodiscard]] inline bool under_wine() { return wine_version().has_value(); }

}  // namespace pm::test
