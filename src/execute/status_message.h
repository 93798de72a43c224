#pragma once
// What the executor tells the UI, and how: a text with its urgency, pushed onto an unbounded
// channel that the UI drains when it is woken by WM_EXECUTOR_STATUS (shell/messages.h).
#include <functional>
#include <string>
#include <string_view>

#include "base/thread_channel.h"

namespace pm {

struct StatusMessage {
  // Exactly as the UI shows it.
  std::string text;
  // False only for progress and success texts; the UI shows an urgent one longer and in the
  // warning colour.
  bool urgent = false;
  friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// The executor's only way to reach the UI; called on the executor thread alone.
using NotifyUi = std::move_only_function<void(std::string text, bool urgent)>;

// Pushes each message onto `statuses`, dropping it once the UI's end is gone, and then calls
// `wake` (the post of WM_EXECUTOR_STATUS) in either case.
[[nodiscard]] NotifyUi make_notify_ui(ChannelSender<StatusMessage> statuses,
                                      std::function<void()> wake);

}  // namespace pm
