#pragma once
// Membership of the calling thread in COM's multithreaded apartment, left when dropped. Every
// COM object the thread obtained must be released before its membership is.
#include "windows/win32.h"

#include <expected>
#include <utility>

namespace pm::win {

class ComApartment {
 public:
  // Joins the multithreaded apartment. A thread already in it joins again (COM counts the
  // joins); one in a single-threaded apartment is refused with the system's code.
  [[nodiscard]] static std::expected<ComApartment, HRESULT> join_multithreaded() noexcept {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) return std::unexpected(hr);
    return ComApartment();
  }

  ComApartment(ComApartment&& other) noexcept : joined_(std::exchange(other.joined_, false)) {}
  ComApartment& operator=(ComApartment&& other) noexcept {
    if (this != &other) {
      leave();
      joined_ = std::exchange(other.joined_, false);
    }
    return *this;
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() { leave(); }

 private:
  ComApartment() noexcept = default;
  void leave() noexcept {
    if (std::exchange(joined_, false)) CoUninitialize();
  }

  bool joined_ = true;
};

}  // namespace pm::win
