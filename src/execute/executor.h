#pragma once
// The executor thread: everything that acts on another application, or may take longer than a
// moment, runs here, one job at a time in the order sent, so the UI thread only hands work over
// and never waits for it.
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "base/thread_channel.h"
#include "execute/executor_state.h"
#include "execute/job.h"
#include "execute/status_message.h"

namespace pm {

inline constexpr std::string_view HISTORY_CLEANUP_FAILED = "History cleanup failed";
inline constexpr std::string_view UNABLE_TO_CLEAN_HISTORY = "Unable to clean history";

// What the UI keeps of the executor: where jobs go, where status messages come from, and the
// thread to join at exit.
struct ExecutorHandle {
  ChannelSender<Job> jobs;
  ChannelReceiver<StatusMessage> statuses;
  std::thread thread;
};

// Creates both channels and starts the executor thread with the ports, the profile folder and a
// notify_ui that pushes onto the status channel and then calls `wake_ui` (which posts
// WM_EXECUTOR_STATUS to the palette window). When the system refuses the thread, the handle's
// thread is not joinable and both channels are closed, so every job send fails.
[[nodiscard]] ExecutorHandle start_executor(const ExecutorPorts& ports,
                                            std::function<void()> wake_ui, std::string profile_dir);

// The thread's body: takes jobs until Shutdown or until every sender is gone, then closes the
// router's and the observer's workers (each killed and waited for), drops notify_ui so that the
// UI sees the status channel closed, forgets the placement, and releases `job_receiver`.
void executor_thread(const ExecutorPorts& ports, NotifyUi notify_ui,
                     ChannelReceiver<Job> job_receiver, std::string profile_dir);

}  // namespace pm
