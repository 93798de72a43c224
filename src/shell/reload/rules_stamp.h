#pragma once
// What a reload pass last saw of rules.yaml, so that an unchanged file is not read again.
#include <cstdint>

namespace pm {

// Its last-write time in the system's unit and its size in bytes.
struct RulesStamp {
  std::uint64_t modified = 0;
  std::uint64_t size = 0;
  friend bool operator==(const RulesStamp&, const RulesStamp&) = default;
};

}  // namespace pm
