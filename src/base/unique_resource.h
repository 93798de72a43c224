#pragma once
// One owner for every value that must be handed back to the system exactly once: a handle, a
// hook, a menu, a window, a string the system allocated. Its traits name the value's type, the
// value that stands for none, and the call that hands a value back; traits whose calls report
// "none" in more than one way say which values are owned.
#include <concepts>
#include <utility>

namespace pm {

template <class Traits>
concept ResourceTraits = requires(typename Traits::Value v) {
  { Traits::invalid() } noexcept -> std::same_as<typename Traits::Value>;
  { Traits::close(v) } noexcept;
};

template <ResourceTraits Traits>
class UniqueResource {
 public:
  using Value = typename Traits::Value;

  UniqueResource() noexcept = default;
  explicit UniqueResource(Value v) noexcept : v_(v) {}
  UniqueResource(UniqueResource&& other) noexcept : v_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  ~UniqueResource() { reset(); }

  [[nodiscard]] Value get() const noexcept { return v_; }
  [[nodiscard]] bool valid() const noexcept { return owns(v_); }
  explicit operator bool() const noexcept { return valid(); }

  // Gives the value up unclosed, for a call that takes it over when it succeeds.
  [[nodiscard]] Value release() noexcept { return std::exchange(v_, Traits::invalid()); }
  void reset(Value v = Traits::invalid()) noexcept {
    const Value old = std::exchange(v_, v);
    if (owns(old)) Traits::close(old);
  }
  // For calls that fill in a value through an out parameter.
  [[nodiscard]] Value* put() noexcept {
    reset();
    return &v_;
  }

 private:
  [[nodiscard]] static bool owns(Value v) noexcept {
    if constexpr (requires {
                    { Traits::owns(v) } noexcept -> std::same_as<bool>;
                  }) {
      return Traits::owns(v);
    } else {
      return v != Traits::invalid();
    }
  }

  Value v_ = Traits::invalid();
};

}  // namespace pm
