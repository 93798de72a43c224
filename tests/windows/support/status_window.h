#pragma once
// A stand-in for the palette window as the executor sees it: a hidden top-level window of the
// test's own process, served by a thread of its own, that drains the executor's status channel
// each time WM_EXECUTOR_STATUS reaches it, as the UI does. One post may find several messages,
// or none.
#include "windows/win32.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "base/thread_channel.h"
#include "execute/status_message.h"

namespace pm::win::test {

class StatusWindow {
 public:
  StatusWindow();
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;
  ~StatusWindow();

  // Null when the window could not be made.
  [[nodiscard]] HWND hwnd() const noexcept { return hwnd_; }

  // Hands over the executor's status channel, and drains what is already in it.
  void attach(ChannelReceiver<StatusMessage> statuses);

  // Every message drained so far, in the order sent.
  [[nodiscard]] std::vector<StatusMessage> messages() const;
  // WM_EXECUTOR_STATUS posts with wParam 0 and lParam 0 that reached the window.
  [[nodiscard]] std::size_t posts() const;
  // WM_EXECUTOR_STATUS posts with any other parameters.
  [[nodiscard]] std::size_t stray_posts() const;
  // Drains the channel from the calling thread; whether its sending end is gone.
  [[nodiscard]] bool channel_closed();

  // Waits until at least `count` messages have been drained, or `limit` has passed.
  [[nodiscard]] bool wait_for_messages(std::size_t count, std::chrono::milliseconds limit) const;
  // Waits until at least `count` posts have arrived, or `limit` has passed.
  [[nodiscard]] bool wait_for_posts(std::size_t count, std::chrono::milliseconds limit) const;

  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
  std::thread thread_;
  HWND hwnd_ = nullptr;
};

}  // namespace pm::win::test
