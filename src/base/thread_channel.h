#pragma once
// An unbounded channel between two threads: sending never blocks; the receiver waits with no
// limit or for one timed pass of a Clock. Dropping either end closes the channel: the sender
// then sees every send refused, and the receiver takes what was already sent and then sees it
// closed.
#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

#include "base/clock.h"

namespace pm {

enum class ReceiveError : std::uint8_t { TimedOut, Closed };

namespace channel_detail {

template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> items;
  bool sender_alive = true;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class ChannelSender {
 public:
  ChannelSender() = default;
  explicit ChannelSender(std::shared_ptr<channel_detail::State<T>> state) noexcept
      : state_(std::move(state)) {}
  ChannelSender(ChannelSender&&) noexcept = default;
  ChannelSender& operator=(ChannelSender&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~ChannelSender() { reset(); }

  // False when the receiving end is gone (or this end was released); the item is dropped.
  [[nodiscard]] bool send(T item) {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive) return false;
    state_->items.push_back(std::move(item));
    state_->changed.notify_all();
    return true;
  }

  void reset() noexcept {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_alive = false;
      state_->changed.notify_all();
    }
    state_.reset();
  }

 private:
  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class ChannelReceiver {
 public:
  ChannelReceiver() = default;
  explicit ChannelReceiver(std::shared_ptr<channel_detail::State<T>> state) noexcept
      : state_(std::move(state)) {}
  ChannelReceiver(ChannelReceiver&&) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~ChannelReceiver() { reset(); }

  // Waits with no limit for the next item; Closed once the sender is gone and nothing is left.
  [[nodiscard]] std::expected<T, ReceiveError> receive() {
    if (!state_) return std::unexpected(ReceiveError::Closed);
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->items.empty() || !state_->sender_alive; });
    return take(lock);
  }

  // Waits at most `timeout` on `clock` for the next item.
  [[nodiscard]] std::expected<T, ReceiveError> receive_for(Clock::Duration timeout, Clock& clock) {
    if (!state_) return std::unexpected(ReceiveError::Closed);
    std::unique_lock lock(state_->mutex);
    const std::function<bool()> ready = [this] {
      return !state_->items.empty() || !state_->sender_alive;
    };
    if (!ready() && !clock.wait_for(state_->changed, lock, timeout, ready)) {
      return std::unexpected(ReceiveError::TimedOut);
    }
    return take(lock);
  }

  void reset() noexcept {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->items);
    }
    state_.reset();
  }

 private:
  std::expected<T, ReceiveError> take(std::unique_lock<std::mutex>&) {
    if (state_->items.empty()) return std::unexpected(ReceiveError::Closed);
    T item = std::move(state_->items.front());
    state_->items.pop_front();
    return item;
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
[[nodiscard]] std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
  auto state = std::make_shared<channel_detail::State<T>>();
  return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

}  // namespace pm
