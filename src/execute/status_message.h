#pragma once
// What the executor tells the UI, and how: a text with its urgency, pushed onto an unbounded
// channel that the UI drains when it is woken by WM_EXECUTOR_STATUS.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "worker/client_channel.h"

namespace pm {

struct StatusMessage {
  // Exactly as the UI shows it.
  std::string text;
  // False only for progress and success texts; the UI shows an urgent one longer and in the
  // warning colour.
  bool urgent = false;
  friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// WM_APP + 17: posted to the palette window, wParam 0 and lParam 0, after each push. One post
// may find several messages in the channel, or none.
inline constexpr std::uint32_t WM_EXECUTOR_STATUS = 0x8011;

// The executor's only way to reach the UI; called on the executor thread alone.
using NotifyUi = std::move_only_function<void(std::string text, bool urgent)>;

// Pushes each message onto `statuses`, dropping it once the UI's end is gone, and then calls
// `wake` (the post of WM_EXECUTOR_STATUS) in either case.
[[nodiscard]] NotifyUi make_notify_ui(ChannelSender<StatusMessage> statuses,
                                      std::function<void()> wake);

}  // namespace pm
