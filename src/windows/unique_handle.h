#pragma once
// The one owner of a kernel handle: closed when dropped.
#include "windows/win32.h"

#include <utility>

namespace pm::win {

class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(HANDLE h) noexcept : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  [[nodiscard]] HANDLE get() const noexcept { return h_; }
  // Null and INVALID_HANDLE_VALUE both stand for no handle, whichever a call returns.
  [[nodiscard]] bool valid() const noexcept { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h = nullptr) noexcept {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }
  // For calls that fill in a handle.
  [[nodiscard]] HANDLE* put() noexcept {
    reset();
    return &h_;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace pm::win
