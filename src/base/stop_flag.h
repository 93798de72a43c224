#pragma once
// One byte that is 0 or 1, shared between threads: written by exchange, read by one load.
#include <atomic>
#include <cstdint>

namespace pm {

class StopFlag {
 public:
  void set() noexcept { value_.exchange(1); }
  void clear() noexcept { value_.exchange(0); }
  // Writes `on` and tells whether the flag was set before.
  bool exchange(bool on) noexcept { return value_.exchange(on ? 1 : 0) != 0; }
  [[nodiscard]] bool is_set() const noexcept { return value_.load() != 0; }

 private:
  std::atomic<std::uint8_t> value_{0};
};

}  // namespace pm
