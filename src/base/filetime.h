#pragma once
// The wall clock's unit as Windows gives it: a FILETIME counts 100-nanosecond intervals since
// 1601-01-01 00:00 UTC, and the conversions to Unix time start from 1970 in that unit.
#include <cstdint>

namespace pm {

// 1970-01-01 00:00 UTC as a FILETIME.
inline constexpr std::uint64_t UNIX_EPOCH_FILETIME = 116444736000000000ULL;

// FILETIME intervals in one second.
inline constexpr std::uint64_t FILETIME_PER_SECOND = 10'000'000;

}  // namespace pm
