#pragma once
// The virtual-key codes that the portable code reads or sends, as the system numbers them. The
// system's own names (VK_TAB and its kin) are macros of the Windows headers, so these carry
// names of their own; the Windows build checks each against its macro. A letter's or a digit's
// code is its uppercase ASCII code, and the system has no name for those.
#include <cstdint>

namespace pm {

inline constexpr std::uint16_t KEY_TAB = 0x09;
inline constexpr std::uint16_t KEY_RETURN = 0x0D;
inline constexpr std::uint16_t KEY_SHIFT = 0x10;
inline constexpr std::uint16_t KEY_CONTROL = 0x11;
inline constexpr std::uint16_t KEY_MENU = 0x12;  // Alt
inline constexpr std::uint16_t KEY_ESCAPE = 0x1B;
inline constexpr std::uint16_t KEY_SPACE = 0x20;
inline constexpr std::uint16_t KEY_END = 0x23;
inline constexpr std::uint16_t KEY_HOME = 0x24;
inline constexpr std::uint16_t KEY_LEFT = 0x25;
inline constexpr std::uint16_t KEY_UP = 0x26;
inline constexpr std::uint16_t KEY_RIGHT = 0x27;
inline constexpr std::uint16_t KEY_DOWN = 0x28;
inline constexpr std::uint16_t KEY_LWIN = 0x5B;
inline constexpr std::uint16_t KEY_RWIN = 0x5C;
inline constexpr std::uint16_t KEY_OEM_PLUS = 0xBB;  // the "=" and "+" key
inline constexpr std::uint16_t KEY_OEM_COMMA = 0xBC;
inline constexpr std::uint16_t KEY_OEM_MINUS = 0xBD;

// The code of an uppercase ASCII letter or a digit.
[[nodiscard]] constexpr std::uint16_t character_key(char c) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(c));
}

}  // namespace pm
