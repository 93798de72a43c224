#include "execute/status_message.h"

#include <utility>

namespace pm {

NotifyUi make_notify_ui(ChannelSender<StatusMessage> statuses, std::function<void()> wake) {
  return [statuses = std::move(statuses), wake = std::move(wake)](std::string text,
                                                                  bool urgent) mutable {
    // A UI that is gone is not an error of the executor's: the message is simply lost.
    static_cast<void>(statuses.send(StatusMessage{std::move(text), urgent}));
    if (wake) wake();
  };
}

}  // namespace pm
