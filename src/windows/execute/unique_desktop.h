/*
 * Ties an HDESK to one object at a time: a move empties the source, so the handle is closed once,
 * by whichever object holds it last.
 */
#pragma once
// The one owner of a desktop handle: closed when dropped.
#include "windows/win32.h"

#include <utility>

namespace pm::win {

class UniqueDesktop {
 public:
  UniqueDesktop() noexcept = default;
  explicit UniqueDesktop(HDESK h) noexcept : h_(h) {}
  UniqueDesktop(UniqueDesktop&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueDesktop& operator=(UniqueDesktop&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueDesktop(const UniqueDesktop&) = delete;
  UniqueDesktop& operator=(const UniqueDesktop&) = delete;
  ~UniqueDesktop() { reset(); }

  [[nodiscard]] HDESK get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != nullptr; }
  // Closes the old handle before taking the new one, so the handle already held must not be passed
  // in.
  void reset(HDESK h = nullptr) noexcept {
    if (h_ != nullptr) CloseDesktop(h_);
    h_ = h;
  }

 private:
  HDESK h_ = nullptr;
};

}  // namespace pm::win
