/*
 * Keeps an HHOOK installed for as long as one object holds it; moving hands over the duty to
 * unhook and leaves the source empty.
 */
#pragma once
// The one owner of an installed hook: unhooked when dropped.
#include "windows/win32.h"

#include <utility>

namespace pm::win {

class UniqueHook {
 public:
  UniqueHook() noexcept = default;
  explicit UniqueHook(HHOOK h) noexcept : h_(h) {}
  UniqueHook(UniqueHook&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHook& operator=(UniqueHook&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHook(const UniqueHook&) = delete;
  UniqueHook& operator=(const UniqueHook&) = delete;
  ~UniqueHook() { reset(); }

  [[nodiscard]] HHOOK get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != nullptr; }
  // With no argument this unhooks early, and the destructor then finds null and does nothing.
  void reset(HHOOK h = nullptr) noexcept {
    if (h_ != nullptr) UnhookWindowsHookEx(h_);
    h_ = h;
  }

 private:
  HHOOK h_ = nullptr;
};

}  // namespace pm::win
